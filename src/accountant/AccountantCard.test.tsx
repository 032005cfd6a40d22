import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, expect, test } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';
import type { AccountantSettings } from './accountant.api.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { ToastProvider } = await import('../components');
const { AccountantCard } = await import('./AccountantCard');

const settingsOf = (...addresses: [string, boolean][]): AccountantSettings => ({ addresses: addresses.map(([address, undeliverable]) => ({ address, undeliverable })), software: null });

let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 404 });
beforeEach(() => {
  plans = { 'GET /establishments/me/accountant': { status: 200, body: settingsOf() } };
});

const saves = () => service.arrived.filter((request) => request.path === 'PUT /establishments/me/accountant').map((request) => JSON.parse(request.body) as unknown);
const field = (n: number) => screen.getByTestId(`accountant-card-address-${n}`);
const type = (n: number, value: string) => fireEvent.change(field(n), { target: { value } });
const saveButton = () => screen.getByTestId('accountant-card-save') as HTMLButtonElement;

function renderCard() {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <ToastProvider>
        <AccountantCard />
      </ToastProvider>
    </QueryClientProvider>,
  );
}

test('saves the addresses without blanks or case duplicates, and stops at three', async () => {
  plans['PUT /establishments/me/accountant'] = { status: 200, body: settingsOf(['Compta@Cabinet.fr', false], ['paie@cabinet.fr', false]) };
  renderCard();
  await screen.findByTestId('accountant-card-address-0');
  expect(saveButton().disabled).toBe(true);
  type(0, ' Compta@Cabinet.fr ');
  fireEvent.click(screen.getByTestId('accountant-card-add'));
  fireEvent.click(screen.getByTestId('accountant-card-add'));
  type(1, 'compta@cabinet.FR');
  type(2, 'paie@cabinet.fr');
  // Three fields: no fourth can be entered.
  expect(screen.queryByTestId('accountant-card-add')).toBeNull();
  expect(screen.queryByTestId('accountant-card-address-3')).toBeNull();
  fireEvent.click(saveButton());
  await screen.findByText('Adresses du comptable enregistrées');
  expect(saves()).toEqual([{ emails: ['Compta@Cabinet.fr', 'paie@cabinet.fr'], software: null }]);
  // The form starts again from the saved list.
  await waitFor(() => expect(screen.queryByTestId('accountant-card-address-2')).toBeNull());
  expect((field(1) as HTMLInputElement).value).toBe('paie@cabinet.fr');
  expect(saveButton().disabled).toBe(true);
});

test('an invalid address blocks the save until it is mended or removed', async () => {
  plans['GET /establishments/me/accountant'] = { status: 200, body: settingsOf(['compta@cabinet.fr', false]) };
  renderCard();
  await screen.findByTestId('accountant-card-address-0');
  fireEvent.click(screen.getByTestId('accountant-card-add'));
  type(1, 'paie@cabinet');
  expect(screen.getByText('Adresse e-mail invalide')).toBeTruthy();
  expect(saveButton().disabled).toBe(true);
  fireEvent.click(saveButton());
  fireEvent.click(screen.getByTestId('accountant-card-remove-1'));
  expect(saveButton().disabled).toBe(true);
  type(0, 'bilan@cabinet.fr');
  expect(saveButton().disabled).toBe(false);
  expect(saves()).toEqual([]);
});

test('an undeliverable address is marked, and the notice sends the list again', async () => {
  plans['GET /establishments/me/accountant'] = { status: 200, body: settingsOf(['compta@cabinet.fr', true], ['paie@cabinet.fr', false]) };
  plans['PUT /establishments/me/accountant'] = { status: 200, body: settingsOf(['compta@cabinet.fr', false], ['paie@cabinet.fr', false]) };
  renderCard();
  expect((await screen.findByTestId('accountant-card-bounced-0')).textContent).toBe('Non remis');
  expect(screen.queryByTestId('accountant-card-bounced-1')).toBeNull();
  expect(screen.getByTestId('accountant-card-undeliverable').textContent).toContain('compta@cabinet.fr');
  fireEvent.click(screen.getByTestId('accountant-card-resend'));
  await waitFor(() => expect(screen.queryByTestId('accountant-card-undeliverable')).toBeNull());
  expect(saves()).toEqual([{ emails: ['compta@cabinet.fr', 'paie@cabinet.fr'], software: null }]);
  expect(screen.queryByTestId('accountant-card-bounced-0')).toBeNull();
});

test('the accountant’s software is chosen among the accounting formats, offered or to come, and saved with the list', async () => {
  plans['GET /establishments/me/accountant'] = { status: 200, body: settingsOf(['compta@cabinet.fr', false]) };
  plans['PUT /establishments/me/accountant'] = { status: 200, body: { ...settingsOf(['compta@cabinet.fr', false]), software: 'sage_pnm' } };
  renderCard();
  fireEvent.click(await screen.findByTestId('accountant-card-software'));
  const options = screen.getAllByRole('option').map((option) => option.textContent);
  expect(options).toEqual(['Non précisé', 'CSV générique', 'FEC (art. A47 A-1 du LPF)', 'EBP Comptabilité', 'Cegid Loop', 'Sage PNM', 'Cegid Quadra', 'QuickBooks']);
  fireEvent.click(screen.getByRole('option', { name: 'Sage PNM' }));
  fireEvent.click(saveButton());
  await waitFor(() => expect(saves()).toEqual([{ emails: ['compta@cabinet.fr'], software: 'sage_pnm' }]));
  await waitFor(() => expect(screen.getByTestId('accountant-card-software').textContent).toContain('Sage PNM'));
  expect(saveButton().disabled).toBe(true);
});
