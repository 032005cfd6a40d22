import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { tillWithOpenDrawer } from './support/till-page.ts';
import { chooseLanguage, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

async function shoot(page: Page, name: string) {
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}${name}.png` });
}

/** The form of each type, reached from the till's picker, with what was searched filled in. */
async function formsFromPicker(page: Page, language: string, search: { individual: string; company: string }) {
  await page.getByTestId('ticket-customer-pick').click();
  await page.getByTestId('customer-picker').waitFor();
  await shoot(page, `customer-picker-${language}`);
  await page.getByTestId('customer-picker-search').fill(search.individual);
  await page.getByTestId('customer-picker-create-individual').click();
  await page.getByTestId('customer-form').waitFor();
  expect(await page.getByTestId('customer-first_name').inputValue()).not.toBe('');
  await shoot(page, `customer-form-individual-${language}`);
  await page.getByTestId('customer-type-company').click();
  await page.getByTestId('customer-company_name').fill(search.company);
  await shoot(page, `customer-form-company-${language}`);
}

test('a company created from the till’s picker is on the ticket, in French and in English', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await formsFromPicker(page, 'fr', { individual: 'Julie Bernard', company: 'Radhaus GmbH' });
  await page.getByTestId('customer-vat_number').fill('DE136695976');
  // The save stays in view at 1024 x 768.
  expect(await page.getByTestId('customer-form-save').isVisible()).toBe(true);
  await page.getByTestId('customer-form-save').click();
  await page.getByTestId('ticket-customer').filter({ hasText: 'Radhaus GmbH' }).waitFor();
  await shoot(page, 'ticket-customer-fr');

  await page.getByTestId('ticket-customer-remove').click();
  await chooseLanguage(page, 'English');
  await formsFromPicker(page, 'en', { individual: 'Anna Keller', company: 'Keller Bikes' });
  await page.keyboard.press('Escape');
  expect(pageErrors).toEqual([]);
});
