import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, test } from 'vitest';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';
import { MAPPING } from './testing/mapping-fixture.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { renderSettingsSection } = await import('../settings/testing/render-section.tsx');
const { AccountingSection } = await import('./AccountingSection');
const { formatFragment } = await import('../navigation/routes.ts');

let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 404 });
beforeEach(() => {
  plans = { 'GET /accounting/mapping': { status: 200, body: MAPPING } };
});

export function showSection(card?: string) {
  window.location.hash = formatFragment({ screen: 'settings', section: 'accounting', ...(card ? { card } : {}) }, {});
  renderSettingsSection(<AccountingSection />, { navigation: true });
}
const sent = (method: string, path: string) => service.arrived.filter((request) => request.path === `${method} ${path}`).map((request) => JSON.parse(request.body) as unknown);
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const save = () => fireEvent.click(screen.getByTestId('settings-save-bar-save'));

describe('the accounting section', () => {
  test('the address opens the accountant tab, and the chart tab comes back to the chart', async () => {
    showSection('accountant');
    expect(within(screen.getByTestId('accounting-accountant-tab')).getByTestId('accountant-card')).toBeTruthy();
    fireEvent.click(screen.getByTestId('accounting-tab-chart'));
    await screen.findByTestId('accounting-journal');
    expect(window.location.hash).not.toContain('accountant');
    fireEvent.click(screen.getByTestId('accounting-tab-accountant'));
    await waitFor(() => expect(window.location.hash).toContain('accounting/accountant'));
  });

  test('the journal card saves its three fields together, trimmed, and adopts the reply', async () => {
    plans['PUT /accounting/mapping'] = { status: 200, body: { journal_code: 'VTE', journal_label: 'Ventes boutique', default_revenue_account: '7071' } };
    showSection();
    await screen.findByTestId('accounting-journal');
    type('accounting-journal_code', ' vte ');
    type('accounting-journal_label', 'Ventes boutique ');
    save();
    await waitFor(() => expect(sent('PUT', '/accounting/mapping')).toEqual([{ journal_code: 'vte', journal_label: 'Ventes boutique', default_revenue_account: '707' }]));
    await waitFor(() => expect((screen.getByTestId('accounting-journal_code') as HTMLInputElement).value).toBe('VTE'));
    expect((screen.getByTestId('accounting-default_revenue_account') as HTMLInputElement).value).toBe('7071');
    expect(screen.queryByTestId('settings-save-bar')).toBeNull();
  });

  test('an account the service would refuse, or a blank journal code, holds every save back', async () => {
    plans['PUT /accounting/mapping'] = { status: 200, body: { ...MAPPING.settings, journal_code: 'VT' } };
    showSection();
    await screen.findByTestId('accounting-journal');
    type('accounting-journal_code', '  ');
    type('accounting-settlement-cash', '530 1');
    save();
    expect(await screen.findByText('À renseigner.')).toBeTruthy();
    expect(screen.getByText('Lettres et chiffres seulement, sans espace ni signe.')).toBeTruthy();
    type('accounting-journal_code', 'VT');
    save();
    await waitFor(() => expect(sent('PUT', '/accounting/mapping')).toHaveLength(1));
    // The journal saved, the save stopped at the refused account.
    expect(service.arrived.some((request) => request.path === 'PUT /accounting/mapping/settlement')).toBe(false);
    expect(screen.getByTestId('settings-save-bar').textContent).toContain('1 modification non enregistrée');
  });

  test('a refused save keeps the draft and says so', async () => {
    plans['PUT /accounting/mapping'] = { status: 500, body: { message: 'boom' } };
    showSection();
    await screen.findByTestId('accounting-journal');
    type('accounting-journal_code', 'VT');
    save();
    await screen.findByText('Les comptes n’ont pas pu être enregistrés.');
    expect((screen.getByTestId('accounting-journal_code') as HTMLInputElement).value).toBe('VT');
  });
});

describe('the mapped sections', () => {
  const groupOrder = () => screen.getAllByTestId(/^accounting-group-\d+$/).map((group) => group.dataset.testid);

  test('shelves are grouped by suggested account in account order, and one field sets the whole group', async () => {
    const goodsAt = (account: string) => ({ ...MAPPING, category: MAPPING.category.map((shelf) => (shelf.default_account === '707' ? { ...shelf, account } : shelf)) });
    // The service answers the chart it now holds, which the section shows.
    plans['PUT /accounting/mapping/category'] = { status: 200, body: goodsAt('70710') };
    showSection();
    await screen.findByTestId('accounting-category');
    expect(groupOrder()).toEqual(['accounting-group-706', 'accounting-group-707', 'accounting-group-7083']);
    expect(screen.getByTestId('accounting-group-707').textContent).toContain('Rayons : 2');
    const goods = screen.getByTestId('accounting-group-707-account') as HTMLInputElement;
    expect(goods.placeholder).toBe('707 · Ventes de marchandises');
    type('accounting-group-707-account', ' 7071 ');
    save();
    await waitFor(() =>
      expect(sent('PUT', '/accounting/mapping/category')).toEqual([
        {
          rows: [
            { key: 'velos', account: '7071', label: 'Vélos' },
            { key: 'pieces', account: '7071', label: 'Pièces' },
            { key: 'atelier', account: '7061', label: 'Atelier' },
          ],
        },
      ]),
    );
    // The other sections did not change: nothing of theirs is sent.
    expect(service.arrived.filter((request) => request.path.startsWith('PUT')).map((request) => request.path)).toEqual(['PUT /accounting/mapping/category']);
    await waitFor(() => expect(screen.queryByTestId('settings-save-bar')).toBeNull());
    expect((screen.getByTestId('accounting-group-707-account') as HTMLInputElement).value).toBe('70710');
  });

  test('shelves of a group that differ are told apart, and the detail edits each shelf', async () => {
    plans['GET /accounting/mapping'] = {
      status: 200,
      body: { ...MAPPING, category: MAPPING.category.map((shelf) => (shelf.key === 'velos' ? { ...shelf, account: '70701' } : shelf)) },
    };
    plans['PUT /accounting/mapping/category'] = { status: 200, body: MAPPING };
    showSection();
    const goods = await screen.findByTestId('accounting-group-707');
    expect(goods.textContent).toContain('Comptes différents selon le rayon');
    expect(screen.queryByTestId('accounting-group-707-account')).toBeNull();
    fireEvent.click(screen.getByTestId('accounting-group-707-detail'));
    expect((screen.getByTestId('accounting-category-velos') as HTMLInputElement).value).toBe('70701');
    type('accounting-category-velos', '  ');
    type('accounting-category-pieces', '70702');
    save();
    await waitFor(() =>
      expect(sent('PUT', '/accounting/mapping/category')).toEqual([
        { rows: [{ key: 'pieces', account: '70702', label: 'Pièces' }, { key: 'atelier', account: '7061', label: 'Atelier' }] },
      ]),
    );
  });

  test('settlement, VAT and exempt rows are named by tender, rate and treatment, each showing what the export books without an account', async () => {
    showSection();
    const settlement = await screen.findByTestId('accounting-settlement');
    expect(settlement.textContent).toContain('Espèces');
    expect(settlement.textContent).toContain('Monnaie locale · Eusko');
    const vat = screen.getByTestId('accounting-vat');
    expect(vat.textContent).toContain('TVA sur marge 20 %');
    const exempt = screen.getByTestId('accounting-exempt_revenue');
    expect(exempt.textContent).toContain('Livraison intracommunautaire · 0 %');
    expect(exempt.textContent).toContain('À valider avec votre comptable');
    const placeholder = (testId: string) => (screen.getByTestId(testId) as HTMLInputElement).placeholder;
    expect(placeholder('accounting-settlement-cash')).toBe('530');
    expect(placeholder('accounting-vat-20')).toBe('');
    expect(placeholder('accounting-exempt_revenue-eu_b2b_goods:0')).toBe('Compte de ventes du rayon');
  });

  test('a catalogue without VAT rates says so, and a refused section save keeps its text', async () => {
    plans['GET /accounting/mapping'] = { status: 200, body: { ...MAPPING, vat: [] } };
    plans['PUT /accounting/mapping/settlement'] = { status: 500, body: { message: 'boom' } };
    showSection();
    expect((await screen.findByTestId('accounting-vat')).textContent).toContain('Aucun taux de TVA dans votre catalogue pour l’instant.');
    type('accounting-settlement-cash', '5310');
    save();
    await screen.findByText('Les comptes n’ont pas pu être enregistrés.');
    expect((screen.getByTestId('accounting-settlement-cash') as HTMLInputElement).value).toBe('5310');
  });
});
