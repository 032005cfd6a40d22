import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { csvDialect } from '@tarvo/caisse-core';
import { afterAll, afterEach, describe, expect, test, vi } from 'vitest';
import { serveFrom } from '../testing/service-address.ts';
import { startStandin } from '../../standin/src/testing/fixture.ts';
import type { VisibilityContext } from '../settings/sections.ts';

// The statistics screen against a real stand-in on loopback, on Wednesday 16 December 2026 in
// Paris: this month is 1 to 16 December, compared with the same days of 2025 by default.
vi.useFakeTimers({ toFake: ['Date'], now: new Date('2026-12-16T12:00:00Z') });
// The route the screen reads its tab from; navigating sets it.
const place = vi.hoisted(() => ({ route: { screen: 'statistiques' } as Record<string, string> }));
vi.mock('../shell/navigation-state', () => ({ useNavigation: () => ({ route: place.route, navigate: (route: Record<string, string>) => (place.route = route) }) }));

let clock = new Date();
const standin = await startStandin({ now: () => clock });
serveFrom(standin.url);
const { translations } = await import('../i18n');
const { adopt } = await import('../services/session.service.ts');
const { setMoneyContext } = await import('../money');
const { StatisticsScreen } = await import('./StatisticsScreen');
const { presetPeriod, rememberPeriod } = await import('../list-view/period.ts');
const { buildStatsReport, OwnerOnlyReportError } = await import('./export/build-report.ts');
const { queryKey } = await import('../services/query-keys.ts');
const { currentToasts } = await import('../components/toast/toast-store.ts');
const { default: AccountantSendHost } = await import('../accountant/AccountantSendHost');
setMoneyContext({ currency: 'EUR', locale: 'fr-FR', legal_country_code: 'FR' });
afterEach(cleanup);
afterAll(async () => {
  vi.useRealTimers();
  await standin.close();
});

const till = standin.addRegister('Comptoir');
const post = async (path: string, body: unknown) => {
  const reply = await standin.request(path, { method: 'POST', token: standin.token(), headers: { 'X-Register': till.token }, body: JSON.stringify(body) });
  expect(reply.status).toBeLessThan(300);
  return (await reply.json()) as { id: string };
};
await post('/sessions/open', { opening_float_cents: 0 });
const article = await post('/products', { type: 'consumable', name: 'Chambre à air', price_cents: 1200, vat_rate: 20, purchase_price_cents: 500 });
const sell = async (at: string, quantity: number) => {
  clock = new Date(at);
  await post('/sales', {
    lines: [{ product_id: article.id, product_name: 'Chambre à air', quantity, unit_ttc_cents: 1200, vat_rate: 20 }],
    payments: [{ method: 'card', amount_cents: 1200 * quantity }],
    idempotency_key: crypto.randomUUID(),
  });
};
await sell('2025-12-10T10:00:00Z', 1);
await sell('2026-12-10T10:00:00Z', 1);
await sell('2026-12-15T10:00:00Z', 2);
clock = new Date('2026-12-16T12:00:00Z');

function open(token: string, visibility: Partial<VisibilityContext> = {}, route: Record<string, string> = { screen: 'statistiques' }) {
  adopt(token, 'fr');
  place.route = route;
  // Each case starts from this month, whatever the one before left remembered.
  rememberPeriod('statistics', presetPeriod('this-month', new Date(), 'Europe/Paris'));
  const client = new QueryClient();
  render(
    <QueryClientProvider client={client}>
      <StatisticsScreen visibility={{ holdsWorkshop: false, training: false, ...visibility } as VisibilityContext} />
      <AccountantSendHost />
    </QueryClientProvider>,
  );
  return { client, viewerKnown: () => client.getQueryData(['me', token]) !== undefined };
}
const kpi = (id: string) => screen.getByTestId(id);

test('the owner reads this month against last year, in TTC or HT, and drills into a day', async () => {
  const user = userEvent.setup();
  open(standin.token());
  await waitFor(() => expect(within(kpi('kpi-revenue')).getByTestId('stats-variation').textContent).toBe('+ 200\u202f%'));
  expect(kpi('kpi-revenue').textContent).toContain('36,00');
  expect(within(kpi('kpi-tickets')).getByTestId('stats-variation').textContent).toBe('+ 100\u202f%');
  expect(within(await screen.findByTestId('kpi-margin')).getByText(/Prix d’achat connu pour 100/)).toBeTruthy();
  expect(screen.getByTestId('stats-comparison-range').textContent).toBe('vs 1 déc. 2025 - 16 déc. 2025');
  expect(within(screen.getByTestId('payment-mix')).getByRole('row', { name: /Carte bancaire/ }).textContent).toContain('36,00');
  expect(within(screen.getByTestId('vat-bands')).getByRole('row', { name: /20/ }).textContent).toContain('6,00');
  // Three tubes at 10,00 € HT each, bought at 5,00 €: 15,00 € of margin, half of the sales.
  const unclassified = await within(screen.getByTestId('breakdown')).findByRole('row', { name: /Non classé/ });
  expect(unclassified.textContent).toMatch(/3.*36,00.*15,00.*50/);
  // The tube was the first article of last December too.
  await waitFor(() => expect(within(screen.getByTestId('top-products')).getByRole('row', { name: /1\. Chambre à air/ }).textContent).toMatch(/3.*36,00.*=$/));
  const register = await within(screen.getByTestId('register-activity')).findByRole('row', { name: /Comptoir/ });
  // Two tickets for 36,00 €: 18,00 € each, the whole of the period.
  expect(register.textContent).toMatch(/2.*36,00.*18,00.*100/);

  await user.click(screen.getByTestId('stats-basis-ht'));
  expect(screen.getByText('Chiffre d’affaires HT après remboursements')).toBeTruthy();
  expect(kpi('kpi-revenue').textContent).toContain('30,00');

  const days = screen.getAllByTestId('revenue-bucket');
  expect(days).toHaveLength(16);
  await user.click(days[14]!);
  await waitFor(() => expect(screen.getByTestId('period-button').textContent).toBe('15 déc.'));
  await waitFor(() => expect(kpi('kpi-revenue').textContent).toContain('20,00'));
  // Nothing was sold on 15 December 2025: no variation to show.
  expect(within(kpi('kpi-revenue')).queryByTestId('stats-variation')).toBeNull();
});

test('a new period keeps the old figures with the updating mark until its own arrive', async () => {
  const user = userEvent.setup();
  open(standin.token());
  await waitFor(() => expect(kpi('kpi-revenue').textContent).toContain('36,00'));
  await user.click(screen.getByTestId('stats-step-back'));
  expect(screen.getByTestId('stats-updating')).toBeTruthy();
  expect(kpi('kpi-revenue').textContent).toContain('36,00');
  await waitFor(() => expect(screen.queryByTestId('stats-updating')).toBeNull());
  expect(kpi('kpi-revenue').textContent).toContain('0,00');
});

test('an operator limited to 30 days and without purchase prices sees no margin, and the scope text for last year', async () => {
  const user = userEvent.setup();
  const operator = standin.addUser('operator', { can_view_stats: true });
  const { viewerKnown } = open(standin.token({ sub: operator }));
  await waitFor(() => expect(kpi('kpi-revenue').textContent).toContain('36,00'));
  await waitFor(() => expect(viewerKnown()).toBe(true));
  // The same days of 2025 are beyond the look-back: figures without variations.
  expect(screen.queryByTestId('stats-variation')).toBeNull();
  expect(screen.queryByTestId('kpi-margin')).toBeNull();
  await within(screen.getByTestId('breakdown')).findByRole('row', { name: /Non classé/ });
  expect(within(screen.getByTestId('breakdown')).queryByText('Marge (HT)')).toBeNull();

  await user.click(screen.getByTestId('period-button'));
  await user.click(screen.getByRole('button', { name: 'L’an dernier' }));
  expect(await screen.findByTestId('stats-scope-refused')).toBeTruthy();
  expect(screen.getByText('Votre accès aux statistiques ne couvre pas une période aussi ancienne. Choisissez une période plus récente.')).toBeTruthy();
  expect(screen.queryByTestId('stats-failed')).toBeNull();
});

describe('the export menu', () => {
  const month = () => presetPeriod('this-month', new Date(), 'Europe/Paris');
  const request = (token: string, owner: boolean, report: 'product' | 'operators') => ({
    report, window: month(), timeZone: 'Europe/Paris', token, owner, showMargins: owner, t: translations.i18n.getFixedT('fr'), dialect: csvDialect('fr'), currency: 'EUR' as const,
  });
  const entries = async (user: ReturnType<typeof userEvent.setup>) => {
    await user.click(screen.getByTestId('stats-export'));
    return within(await screen.findByTestId('stats-export-menu')).getAllByRole('menuitem').map((item) => item.dataset.testid);
  };

  test('offers the owner every report, and a report holds the figures the screen shows', async () => {
    const user = userEvent.setup();
    const { client, viewerKnown } = open(standin.token());
    await waitFor(() => expect(viewerKnown()).toBe(true));
    expect(await entries(user)).toEqual(['category', 'brand', 'product', 'payments', 'vat', 'daily', 'operators', 'registers'].map((report) => `stats-export-${report}`));
    const { file, name } = await buildStatsReport(client, request(standin.token(), true, 'product'));
    expect(name).toBe('statistiques-ventes-par-article_2026-12-01_2026-12-16.csv');
    // The byte-order mark leads the bytes; reading the file as text drops it.
    expect([...new Uint8Array(await file.arrayBuffer()).slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(await file.text()).toBe(
      'Article;Quantité;Ventes TTC (€);Ventes HT (€);Marge HT (€);Taux de marge (%);Ventes avec prix d’achat HT (€)\r\nChambre à air;3;36,00;30,00;15,00;50;30,00\r\n',
    );
  });

  test('in the accountant mode a report is handed to the send, staged on the service under its name', async () => {
    // The platform's own form and blob, which its fetch can send (the document emulation's cannot).
    vi.stubGlobal('FormData', (await new Response('', { headers: { 'Content-Type': 'application/x-www-form-urlencoded' } }).formData()).constructor);
    vi.stubGlobal('Blob', (await import('node:buffer')).Blob);
    try {
      const saved = await standin.request('/establishments/me/accountant', { method: 'PUT', token: standin.token(), body: JSON.stringify({ emails: ['compta@cabinet.fr'] }) });
      expect(saved.status).toBe(200);
      const user = userEvent.setup();
      const { viewerKnown } = open(standin.token());
      await waitFor(() => expect(viewerKnown()).toBe(true));
      await user.click(screen.getByTestId('stats-export'));
      await user.click(await screen.findByTestId('stats-export-mode-accountant'));
      await user.click(screen.getByTestId('stats-export-product'));
      const card = await screen.findByTestId('accountant-send-file', {}, { timeout: 10_000 });
      expect(card.textContent).toContain('statistiques-ventes-par-article_2026-12-01_2026-12-16.csv');
      const stagedFile = standin.db.prepare("SELECT content FROM accountant_staged_files WHERE file_name LIKE 'statistiques-ventes-par-article%'").get() as { content: Buffer };
      expect(stagedFile.content.toString('utf8')).toContain('Chambre à air;3;36,00');
    } finally {
      vi.unstubAllGlobals();
    }
  });

  test('holds the category and brand reports while a breakdown is being fetched', async () => {
    const user = userEvent.setup();
    const { client, viewerKnown } = open(standin.token());
    await waitFor(() => expect(viewerKnown()).toBe(true));
    await waitFor(() => expect(client.isFetching()).toBe(0));
    void client.fetchQuery({ queryKey: queryKey('statsBreakdown', standin.token(), 'product', 0, 1), queryFn: () => new Promise<never>(() => {}) });
    await user.click(screen.getByTestId('stats-export'));
    const item = (report: string) => screen.getByTestId(`stats-export-${report}`) as HTMLButtonElement;
    await waitFor(() => expect(item('category').disabled).toBe(true));
    expect([item('brand').disabled, item('product').disabled, item('daily').disabled]).toEqual([true, false, false]);
    expect(item('category').textContent).toContain('Chiffres en cours de mise à jour');
  });

  test('leaves who took what to owners: an operator neither sees nor gets those reports', async () => {
    const user = userEvent.setup();
    const operator = standin.addUser('operator', { can_view_stats: true });
    const token = standin.token({ sub: operator });
    const { client, viewerKnown } = open(token);
    await waitFor(() => expect(viewerKnown()).toBe(true));
    expect(await entries(user)).toEqual(['category', 'brand', 'product', 'payments', 'vat', 'daily'].map((report) => `stats-export-${report}`));
    // Without the right to e-mail documents there is no accountant mode.
    expect(screen.queryByTestId('stats-export-mode-accountant')).toBeNull();
    await expect(buildStatsReport(client, request(token, false, 'operators'))).rejects.toBeInstanceOf(OwnerOnlyReportError);
    // Last year is beyond an operator's look-back: the export fails and says so.
    await user.keyboard('{Escape}');
    await user.click(screen.getByTestId('period-button'));
    await user.click(screen.getByRole('button', { name: 'L’an dernier' }));
    await user.click(screen.getByTestId('stats-export'));
    await user.click(await screen.findByTestId('stats-export-daily'));
    await waitFor(() => expect(currentToasts().map((toast) => toast.message)).toContain('L’export n’a pas pu être généré. Veuillez réessayer.'));
  });
});

test('all time offers no comparison and shows no variation', async () => {
  const user = userEvent.setup();
  open(standin.token());
  await waitFor(() => expect(kpi('kpi-revenue').textContent).toContain('36,00'));
  await user.click(screen.getByTestId('period-button'));
  await user.click(screen.getByRole('button', { name: 'Tout l’historique' }));
  await waitFor(() => expect(kpi('kpi-revenue').textContent).toContain('48,00'));
  expect(screen.queryByTestId('stats-comparison-mode')).toBeNull();
  expect(screen.queryByTestId('stats-variation')).toBeNull();
});

test('a shop that runs a workshop has the workshop tab, which says nothing is recorded yet; a shop that rents nothing has no rentals tab', async () => {
  standin.db.prepare(`UPDATE establishments SET trades = '["bike","workshop"]' WHERE id = ?`).run(standin.shop.establishmentId);
  try {
    open(standin.token());
    await screen.findByTestId('stats-tab-atelier');
    expect(screen.queryByTestId('stats-tab-location')).toBeNull();
    cleanup();
    open(standin.token(), {}, { screen: 'statistiques', tab: 'atelier' });
    expect((await screen.findByTestId('stats-not-recorded')).textContent).toContain('Rien n’est encore enregistré pour l’atelier');
    expect(screen.getByText('Charge planifiée, 7 prochains jours')).toBeTruthy();
    expect(screen.queryByTestId('kpi-revenue')).toBeNull();
    // In training the tab goes.
    cleanup();
    open(standin.token(), { training: true });
    await waitFor(() => expect(kpi('kpi-revenue').textContent).toContain('36,00'));
    expect(screen.queryByTestId('stats-tab-atelier')).toBeNull();
  } finally {
    standin.db.prepare(`UPDATE establishments SET trades = '[]' WHERE id = ?`).run(standin.shop.establishmentId);
  }
});
