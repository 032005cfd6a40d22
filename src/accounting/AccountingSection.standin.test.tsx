import { fireEvent, screen, waitFor } from '@testing-library/react';
import { expect, test } from 'vitest';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import type { AccountingMapping } from './accounting.api.ts';

// The chart of accounts against a real stand-in on loopback: what the owner saves is what the service holds.
const standin = await serveStandinForFile();
sessionStorage.setItem('jwt', standin.token());

await import('../i18n');
const { renderSettingsSection } = await import('../settings/testing/render-section.tsx');
const { AccountingSection } = await import('./AccountingSection');

const chart = async () => (await (await standin.request('/accounting/mapping', { token: standin.token() })).json()) as AccountingMapping;

test('the journal and a group of shelves are saved to the service, and the section shows what it holds', async () => {
  window.location.hash = '#/settings/accounting';
  renderSettingsSection(<AccountingSection />, { navigation: true });
  await screen.findByTestId('accounting-group-706');
  // Rentals and stored value are no shelf: they are named by the section itself.
  fireEvent.click(screen.getByTestId('accounting-group-7083-detail'));
  expect(screen.getByText('Locations')).toBeTruthy();
  fireEvent.change(screen.getByTestId('accounting-journal_code'), { target: { value: ' VTE ' } });
  fireEvent.change(screen.getByTestId('accounting-group-706-account'), { target: { value: ' 7061 ' } });
  fireEvent.click(screen.getByTestId('settings-save-bar-save'));
  await waitFor(() => expect(screen.queryByTestId('settings-save-bar')).toBeNull());

  const held = await chart();
  expect(held.settings.journal_code).toBe('VTE');
  const services = held.category.filter((shelf) => shelf.default_account === '706');
  expect(services.length).toBeGreaterThan(1);
  expect(services.every((shelf) => shelf.account === '7061')).toBe(true);
  expect(held.category.filter((shelf) => shelf.default_account !== '706').every((shelf) => shelf.account === null)).toBe(true);
  expect((screen.getByTestId('accounting-group-706-account') as HTMLInputElement).value).toBe('7061');
  expect((screen.getByTestId('accounting-journal_code') as HTMLInputElement).value).toBe('VTE');
});
