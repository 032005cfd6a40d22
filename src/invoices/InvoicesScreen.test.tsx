import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, test } from 'vitest';
import type { ArrivedRequest, PlannedAnswer } from '../testing/loopback-service.ts';
import { invoiceFixture } from './testing/invoice-fixture.ts';
import { isMirrorProbe, listOf, listQueries, serveInvoicesForFile, SHOP_INVOICES, shopToken } from './testing/invoice-service.ts';
import { measureListBodyAs } from '../testing/list-rows.ts';

// The invoices screen against a loopback service: what it asks for, what its address keeps, what it offers.
let plan: (request: ArrivedRequest) => PlannedAnswer | null = () => null;
const service = serveInvoicesForFile((request) => plan(request));
// The list measures its body and draws its rows through a virtual scroller, which the test
// document cannot lay out: its body reads as a screen's width, and every row is drawn.
measureListBodyAs({ width: 1400, height: 700 });

await import('../i18n');
const { renderScreen } = await import('../testing/render-screen.tsx');
const { InvoicesScreen } = await import('./InvoicesScreen');
const { adopt } = await import('../services/session.service.ts');
const { formatFragment } = await import('../navigation/routes.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

beforeEach(() => {
  adopt(shopToken(), 'fr');
  plan = () => null;
});

function showScreen(query: Record<string, string> = {}, route: Record<string, string> = {}) {
  window.location.hash = formatFragment({ screen: 'factures', ...route }, query);
  renderScreen(<InvoicesScreen />, { recordPanels: true });
}

const addressQuery = () => new URLSearchParams(window.location.hash.split('?')[1] ?? '');
const lastList = () => listQueries(service.arrived).at(-1);
const answerList = (list: ReturnType<typeof listOf>) => (request: ArrivedRequest) => (!isMirrorProbe(request) && request.path.endsWith('/invoices') ? { status: 200, body: list } : null);

describe('filters and views', () => {
  test('the credit-note view asks for credit notes and writes its status; the default view clears it', async () => {
    const user = userEvent.setup();
    showScreen();
    await waitFor(() => expect(lastList()?.get('sort')).toBe('date'));
    expect(lastList()?.get('dir')).toBe('desc');
    expect(lastList()?.has('status')).toBe(false);
    expect(lastList()?.get('limit')).toBe('15');

    await user.click(screen.getByTestId('view-tab-credit_notes'));
    await waitFor(() => expect(lastList()?.get('status')).toBe('credit_note'));
    expect(addressQuery().get('status')).toBe('credit_note');

    await user.click(screen.getByTestId('view-tab-all'));
    await waitFor(() => expect(lastList()?.has('status')).toBe(false));
    expect(addressQuery().get('status')).toBeNull();
  });

  test('statuses picked together go to the service and the address in one list', async () => {
    const user = userEvent.setup();
    showScreen();
    await user.click(screen.getByTestId('invoices-status'));
    await user.click(await screen.findByTestId('invoices-status-replaced'));
    await user.click(screen.getByTestId('invoices-status-cancelled'));
    await waitFor(() => expect(lastList()?.get('status')).toBe('cancelled,replaced'));
    expect(addressQuery().get('status')).toBe('cancelled,replaced');
  });

  test.for([
    { name: 'one customer and one operator: neither filter, no operator column', customers: 1, operators: 1, shown: false },
    { name: 'two of each: both filters and the operator column', customers: 2, operators: 2, shown: true },
  ])('$name', async ({ customers, operators, shown }) => {
    plan = answerList(
      listOf({
        rows: [invoiceFixture()],
        total: 1,
        facets: {
          customers: Array.from({ length: customers }, (_, index) => ({ id: `cus-${index}`, name: `Client ${index}` })),
          operators: Array.from({ length: operators }, (_, index) => ({ id: `usr-${index}`, first_name: 'Opérateur', last_name: String(index) })),
          customers_truncated: false,
        },
      }),
    );
    showScreen();
    await screen.findByTestId('invoice-row');
    expect(screen.queryByTestId('invoices-customer') !== null).toBe(shown);
    expect(screen.queryByTestId('invoices-operator') !== null).toBe(shown);
    expect(screen.queryByRole('columnheader', { name: /Opérateur/ }) !== null).toBe(shown);
  });

  test('the customer filter searches the period’s customers and sends the one picked', async () => {
    const user = userEvent.setup();
    plan = answerList(
      listOf({ rows: [invoiceFixture()], total: 1, facets: { customers: [{ id: 'cus-1', name: 'Atelier Dupont' }, { id: 'cus-2', name: 'Léa Martin' }], operators: [], customers_truncated: true } }),
    );
    showScreen();
    await user.click(await screen.findByTestId('invoices-customer'));
    await user.type(screen.getByTestId('invoices-customer-search'), 'lé');
    expect(screen.queryByTestId('invoices-customer-cus-1')).toBeNull();
    expect(screen.getByText(/Seuls les premiers clients/)).toBeTruthy();
    await user.click(screen.getByTestId('invoices-customer-cus-2'));
    await waitFor(() => expect(lastList()?.get('customer')).toBe('cus-2'));
    expect(addressQuery().get('customer')).toBe('cus-2');
  });

  test('the source filter shows only once the probe finds mirrored invoices', async () => {
    plan = (request) => (isMirrorProbe(request) ? { status: 200, body: listOf({ rows: [invoiceFixture({ source: 'platform', status: 'deposited' })], total: 1 }) } : null);
    showScreen();
    await screen.findByTestId('invoices-source');
  });

  test('a training number typed outside training finds nothing and says why', async () => {
    const user = userEvent.setup();
    showScreen();
    await waitFor(() => expect(lastList()).toBeDefined());
    await user.type(screen.getByTestId('invoices-search'), 'ENT-F-0001');
    await screen.findByText('Ce numéro est celui d’un document d’entraînement : il n’existe pas dans la caisse.');
    await waitFor(() => expect(addressQuery().get('q')).toBe('ENT-F-0001'));
    expect(listQueries(service.arrived).some((query) => query.has('q'))).toBe(false);
  });
});

describe('sorting and pages', () => {
  test('a column sorts descending first, then turns; a new sort goes back to page 1', async () => {
    const user = userEvent.setup();
    plan = answerList(listOf({ rows: Array.from({ length: 15 }, (_, index) => invoiceFixture({ id: `inv-${index}`, number: `F-${index}` })), total: 40 }));
    showScreen({ page: '2' });
    await waitFor(() => expect(lastList()?.get('offset')).toBe('15'));
    const header = () => within(screen.getByRole('columnheader', { name: /Numéro/ })).getAllByRole('button')[0]!;

    await user.click(header());
    await waitFor(() => expect([lastList()?.get('sort'), lastList()?.get('dir'), lastList()?.get('offset')]).toEqual(['number', 'desc', '0']));
    expect([addressQuery().get('sort'), addressQuery().get('page')]).toEqual(['number-desc', null]);

    await user.click(header());
    await waitFor(() => expect(lastList()?.get('dir')).toBe('asc'));
    expect(addressQuery().get('sort')).toBe('number-asc');

    await user.click(screen.getByTestId('invoices-next'));
    await waitFor(() => expect(lastList()?.get('offset')).toBe('15'));
    expect(addressQuery().get('page')).toBe('2');
  });
});

describe('rows', () => {
  test('a row reads its customer fallback, its signed total, its e-mail state; superseded ones are muted', async () => {
    plan = answerList(
      listOf({
        rows: [
          invoiceFixture({ id: 'cn-1', number: 'A-1', doc_type: 'credit_note', list_status: 'credit_note', customer_snapshot: null, last_email_status: 'bounced', last_email_sent_at: '2026-12-14T10:00:00Z' }),
          invoiceFixture({ id: 'inv-1', number: 'F-1', cancelled_by_id: 'cn-1', cancelled_by_number: 'A-1', list_status: 'cancelled', customer_snapshot: { company_name: 'Atelier Dupont', full_name: 'Léa Martin' } }),
        ],
        total: 2,
      }),
    );
    showScreen();
    const [credit, cancelled] = await screen.findAllByTestId('invoice-row');
    expect(credit!.textContent).toContain('Client non renseigné');
    expect(credit!.textContent).toMatch(/-120,00/);
    expect(credit!.textContent).toContain('Non remise · 14/12/2026');
    expect(credit!.textContent).toContain('Avoir');
    expect(cancelled!.textContent).toContain('Atelier Dupont');
    expect(within(cancelled!).getByText('F-1').className).toContain('muted');
    expect(within(cancelled!).getByText('Annulée')).toBeTruthy();
    // The probe found no mirrored invoice: there is no source to choose.
    expect(screen.queryByTestId('invoices-source')).toBeNull();
  });

  test('the origin opens the sale over the list, not the invoice; the row opens the invoice', async () => {
    const user = userEvent.setup();
    plan = answerList(listOf({ rows: [invoiceFixture()], total: 1 }));
    showScreen();
    const row = await screen.findByTestId('invoice-row');
    await user.click(within(row).getByTestId('invoice-origin-sale'));
    expect(addressQuery().get('s')).toBe('sale:sale-1');
    await user.click(within(row).getByText('F-2026-0001'));
    expect(addressQuery().get('s')).toBe('sale:sale-1,invoice:inv-1');
  });
});

test('an address naming a document opens it over the list, named by its number', async () => {
  plan = (request) => (request.path.endsWith('/invoices/inv-1') ? { status: 200, body: invoiceFixture() } : null);
  showScreen({}, { invoiceId: 'inv-1' });
  const drawer = await screen.findByTestId('invoice-drawer');
  // The drawer's title and the panel's heading both name it once it has loaded.
  await waitFor(() => expect(within(drawer).getAllByText('F-2026-0001')).toHaveLength(2));
});

test('the export takes the list’s filter without its paging and order, for holders of the invoicing right', async () => {
  const exports = `${SHOP_INVOICES}/exports`;
  plan = (request) => {
    if (request.path === 'GET /users/me') return { status: 200, body: { id: 'usr-1', role: 'manager', permissions: { can_issue_invoice: true }, locale: 'fr' } };
    if (request.path === `GET ${exports}/preview`) return { status: 200, body: { count: 3, max: 500, over_cap: false } };
    if (request.path === `GET ${exports}`) return { status: 200, body: { rows: [], total: 0, page: 1, page_size: 10 } };
    if (request.path === `POST ${exports}`) return { status: 201, body: { id: 'job', status: 'pending', created_at: new Date().toISOString(), expires_at: null, filtered: true, included_count: 0, skipped_count: 0 } };
    return null;
  };
  const user = userEvent.setup();
  showScreen({ status: 'cancelled,replaced', sort: 'amount-asc', page: '2', period: 'custom', from: '2026-12-01', to: '2026-12-15' });
  await user.click(await screen.findByTestId('document-export-open-invoices'));
  await waitFor(() => expect((screen.getByTestId('document-export-confirm') as HTMLButtonElement).disabled).toBe(false));

  const preview = service.arrived.find((request) => request.path === `GET ${exports}/preview`)!;
  const sent = new URLSearchParams(preview.url.split('?')[1]);
  expect([...sent.keys()].sort()).toEqual(['from', 'status', 'to']);
  expect(sent.get('status')).toBe('cancelled,replaced');
  expect(sent.get('from')).toBe(lastList()?.get('from'));
  expect(screen.getByTestId('document-export-period').textContent).toBe('Du 1 décembre 2026 au 15 décembre 2026');

  await user.click(screen.getByTestId('document-export-confirm'));
  await waitFor(() => expect(service.arrived.some((request) => request.path === `POST ${exports}`)).toBe(true));
  const body = JSON.parse(service.arrived.find((request) => request.path === `POST ${exports}`)!.body);
  expect(body).toEqual({ status: ['cancelled', 'replaced'], from: sent.get('from'), to: sent.get('to') });
});
