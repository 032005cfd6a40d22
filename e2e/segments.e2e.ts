import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { chooseLanguage, tillInFrenchAtCounter, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('an owner makes a segment from a template, sees who it counts, saves it and filters the customer list by it', async () => {
  const { page, pageErrors } = await tillInFrenchAtCounter(suite, '#/till');

  await page.getByTestId('rail-clients').click();
  await page.getByTestId('customers-segments').click();
  await page.getByTestId('segments-empty').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}segments-empty-fr.png` });

  // The two demo customers never asked for e-mail consent; none has bought, so none is reachable.
  await page.getByTestId('segment-template-never_asked_email').click();
  await page.getByTestId('segment-figures').waitFor();
  expect(await page.getByTestId('segment-figures').textContent()).toContain('2 clients');
  await page.getByTestId('segment-add-group').click();
  await page.getByTestId('segment-add-group-search').fill('mobile');
  await page.getByTestId('segment-pick-has_mobile').click();
  await page.getByTestId('segment-group-add').click();
  await page.getByTestId('segment-pick-has_email').click();
  await page.getByTestId('segment-group-match-any').click();
  await page.getByTestId('segment-figures').getByText('2 clients').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}segments-editor-fr.png` });

  // Reordering works from the keyboard too: the group's handle takes it above the first condition.
  const tree = page.getByTestId('segment-tree');
  await tree.getByTestId('segment-drag').nth(1).focus();
  await page.keyboard.press('ArrowUp');
  await expect.poll(() => tree.locator('[data-testid="segment-group"], [data-testid="segment-condition"]').first().getAttribute('data-testid')).toBe('segment-group');

  await page.getByTestId('segment-save').click();
  await page.getByTestId('segment-delete').waitFor();
  await page.getByTestId('segment-back').click();
  await page.getByTestId('segment-row').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}segments-list-fr.png` });
  await page.getByTestId('segment-edit').click();
  await page.getByTestId('segment-open-list').click();
  await page.getByTestId('customers-list').waitFor();
  await expect.poll(() => page.getByTestId('customer-row').count()).toBe(2);

  await chooseLanguage(page, 'English');
  await page.getByTestId('customers-segments').click();
  await page.getByTestId('segment-row').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}segments-list-en.png` });
  await page.getByTestId('segment-edit').click();
  await page.getByTestId('segment-figures').getByText('2 customers').waitFor();
  await page.waitForTimeout(300);
  await page.screenshot({ path: `${artifacts}segments-editor-en.png` });

  await page.getByTestId('segment-duplicate').click();
  await expect.poll(async () => page.getByTestId('segment-name').inputValue()).toBe('Accord e-mail à demander (copy)');
  expect(pageErrors).toEqual([]);
});
