import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, renderHook, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ownerAccess } from '../../navigation/testing/owner-access.ts';
import type { SaleDrawerState } from '../../journal/drawer/drawer-slots.ts';
import { invoiceFixture } from '../testing/invoice-fixture.ts';
import type { InvoiceRecord } from '../invoice-record.ts';

// The invoices' side of the service as the sale drawer meets it: the sale, its documents and the
// calls asked of it, in order. The rest of the till is real.
const service = vi.hoisted(() => ({
  sale: null as null | Record<string, unknown>,
  invoices: new Map<string, InvoiceRecord>(),
  asked: [] as string[],
  needsAcknowledgement: false,
  /** The shop's platform e-invoicing, read only for a sale settling a booking. */
  eInvoicingActive: false,
  failReplacement: false,
  refuseIssue: null as string | null,
  /** A session token naming the shop, as the invoice calls read it. */
  token: `x.${btoa(JSON.stringify({ establishmentId: 'shop' }))}.y`,
}));

vi.mock('../../services/remote-call.ts', async (original) => {
  const actual = await original<typeof import('../../services/remote-call.ts')>();
  const refuse = (status: number, code: string) => {
    throw new actual.ServiceAnswerError(status, code, { message: code });
  };
  const shortOf = (invoice: InvoiceRecord) => ({ id: invoice.id, number: invoice.number, pdf_status: invoice.pdf_status, pdf_url: invoice.pdf_url, note_snapshot: null, outdated_reasons: invoice.outdated_reasons });
  const add = (invoice: InvoiceRecord) => (service.invoices.set(invoice.id, invoice), invoice);
  return {
    ...actual,
    callService: async (path: string, options: { method?: string; body?: Record<string, unknown> } = {}) => {
      const method = options.method ?? (options.body === undefined ? 'GET' : 'POST');
      const sale = service.sale!;
      let match: RegExpMatchArray | null;
      if (method === 'GET' && path === `/sales/${sale.id as string}`) return structuredClone(sale);
      service.asked.push(`${method} ${path.replace(/^\/establishments\/[^/]*/, '')}${options.body && Object.keys(options.body).length > 0 ? ` ${JSON.stringify(options.body)}` : ''}`);
      if (method === 'GET' && path.endsWith('/invoicing-settings')) return { e_invoicing_active: service.eInvoicingActive, auto_invoice: false };
      if (method === 'GET' && path === `/customers/${sale.customer_id as string}`) return { id: sale.customer_id, company_name: 'Cycles Dupont SARL', email: 'compta@dupont.test' };
      if ((match = path.match(/\/invoices\/for-sale\/([^/]+)\/replacement$/))) {
        if (service.failReplacement) refuse(500, 'HTTP 500');
        const replaced = [...service.invoices.values()].find((invoice) => invoice.cancelled_by_id && !invoice.replaced_by_id && invoice.doc_type === 'invoice')!;
        const replacement = add(invoiceFixture({ id: 'inv-2', number: 'F-2', corrects_invoice_id: replaced.id, corrects_number: replaced.number, list_status: 'replacement' }));
        Object.assign(replaced, { replaced_by_id: 'inv-2', replaced_by_number: 'F-2', list_status: 'replaced' });
        sale.invoice = shortOf(replacement);
        return replacement;
      }
      if ((match = path.match(/\/invoices\/for-sale\/([^/]+)$/))) {
        if (service.refuseIssue) refuse(409, service.refuseIssue);
        if (service.needsAcknowledgement && !options.body?.company_acknowledged) refuse(409, 'INVOICE_EINVOICING_CONFIRMATION_REQUIRED');
        const issued = add(invoiceFixture({ id: 'inv-1', number: 'F-1', pdf_status: 'pending', pdf_url: null }));
        sale.invoice = shortOf(issued);
        return issued;
      }
      if ((match = path.match(/\/invoices\/([^/]+)\/credit-note$/))) {
        const cancelled = service.invoices.get(match[1]!)!;
        Object.assign(cancelled, { cancelled_by_id: 'cn-1', cancelled_by_number: 'A-1', list_status: 'cancelled' });
        return add(invoiceFixture({ id: 'cn-1', number: 'A-1', doc_type: 'credit_note', corrects_invoice_id: cancelled.id, corrects_number: cancelled.number }));
      }
      if (method === 'GET' && path.endsWith('/invoices?source=caisse&limit=200&offset=0')) return { rows: [...service.invoices.values()].map((invoice) => structuredClone(invoice)) };
      if (method === 'GET' && (match = path.match(/\/invoices\/([^/?]+)$/))) return structuredClone(service.invoices.get(match[1]!) ?? refuse(404, 'INVOICE_NOT_FOUND'));
      return refuse(404, 'NOT_FOUND');
    },
  };
});
vi.mock('../../permissions/use-permissions.ts', () => ({ usePermissions: () => ({ known: true, has: () => true, isOwner: true }) }));

const { NavigationProvider } = await import('../../shell/navigation-state');
const { RecordPanelsProvider } = await import('../../shell/record-panels');
const { SaleBilling } = await import('./SaleBilling');
const { useListedInvoices } = await import('./billing.api.ts');
const { adopt } = await import('../../services/session.service.ts');
adopt(service.token, 'fr');

const saleOf = (invoice: InvoiceRecord | null) => ({
  id: 'sale-1',
  establishment_id: 'shop',
  customer_id: 'customer-1',
  receipt_number: 'T-1',
  lines: [],
  payments: [],
  invoice: invoice && { id: invoice.id, number: invoice.number, pdf_status: invoice.pdf_status, pdf_url: invoice.pdf_url, note_snapshot: null, outdated_reasons: invoice.outdated_reasons },
});

function showBilling() {
  const state = { saleId: 'sale-1', entry: null, sale: undefined, refunds: [], corrections: [], openForm() {}, closeForm() {}, closeDrawer() {} } satisfies SaleDrawerState;
  const access = ownerAccess('journal');
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <NavigationProvider access={access}>
        <RecordPanelsProvider>
          <SaleBilling state={{ ...state, sale: service.sale as never }} />
        </RecordPanelsProvider>
      </NavigationProvider>
    </QueryClientProvider>,
  );
  return screen.findByTestId('sale-billing');
}

beforeEach(() => {
  Object.assign(service, { invoices: new Map(), asked: [], needsAcknowledgement: false, eInvoicingActive: false, failReplacement: false, refuseIssue: null });
});

describe('the billing section of the sale drawer', () => {
  it('asks the e-invoicing confirmation when the service requires it, then issues with it', async () => {
    service.sale = saleOf(null);
    service.needsAcknowledgement = true;
    const section = await showBilling();
    await userEvent.click(await within(section).findByTestId('sale-billing-issue'));
    const confirm = await screen.findByTestId('invoice-einvoicing-confirm');
    expect(confirm.textContent).toContain('Facturer une entreprise');
    await userEvent.click(within(confirm).getByTestId('invoice-einvoicing-accept'));
    await waitFor(() => expect(within(section).getByTestId('sale-billing-number').textContent).toBe('F-1'));
    expect(service.asked.filter((call) => call.startsWith('POST'))).toEqual(['POST /invoices/for-sale/sale-1', 'POST /invoices/for-sale/sale-1 {"company_acknowledged":true}']);
    // Its file is not made yet: no download, and the e-mail waits for it.
    expect(within(section).queryByTestId('sale-billing-download')).toBeNull();
    expect(section.textContent).toContain('Le PDF est encore en préparation.');
  });

  it('asks the confirmation before any request for a company sale settling a booking while the platform e-invoices, and sends it acknowledged', async () => {
    service.sale = { ...saleOf(null), settles_booking: { booking_id: 'booking-1', reference: 'RES-1' } };
    service.eInvoicingActive = true;
    const section = await showBilling();
    // The warning is known once the settings and the customer are read.
    await waitFor(() => expect(service.asked).toEqual(expect.arrayContaining(['GET /invoicing-settings', 'GET /customers/customer-1'])));
    await userEvent.click(await within(section).findByTestId('sale-billing-issue'));
    const confirm = await screen.findByTestId('invoice-einvoicing-confirm');
    expect(service.asked.filter((call) => call.startsWith('POST'))).toEqual([]);
    await userEvent.click(within(confirm).getByTestId('invoice-einvoicing-accept'));
    await waitFor(() => expect(within(section).getByTestId('sale-billing-number').textContent).toBe('F-1'));
    expect(service.asked.filter((call) => call.startsWith('POST'))).toEqual(['POST /invoices/for-sale/sale-1 {"company_acknowledged":true}']);
  });

  it('shows a refused issue as an error', async () => {
    service.sale = saleOf(null);
    service.refuseIssue = 'INVOICE_ALREADY_ISSUED';
    const section = await showBilling();
    await userEvent.click(await within(section).findByTestId('sale-billing-issue'));
    expect((await within(section).findByTestId('sale-billing-error')).textContent).toBe('Erreur : INVOICE_ALREADY_ISSUED');
  });

  it('replaces an outdated invoice with a credit note then a replacement, shown in the chain', async () => {
    const outdated = invoiceFixture({ id: 'inv-1', number: 'F-1', outdated_reasons: ['payments'], customer_snapshot: { full_name: 'Léa Martin', email: null } });
    service.invoices.set('inv-1', outdated);
    service.sale = saleOf(outdated);
    const section = await showBilling();
    expect((await within(section).findByTestId('sale-billing-outdated')).textContent).toBe('La facture F-1 indique un autre moyen de paiement.');
    // Outdated comes before the missing address among the e-mail's blockers.
    expect(section.textContent).toContain('Cette facture n’est plus à jour');
    expect(section.textContent).not.toContain('Ce client n’a pas d’adresse e-mail.');
    await userEvent.click(within(section).getByTestId('sale-billing-reissue'));
    const confirm = await screen.findByTestId('sale-billing-reissue-confirm');
    expect(confirm.textContent).toContain('La facture F-1 sera annulée par un avoir, puis remplacée par une facture portant les numéros actuels. Deux documents seront émis.');
    await userEvent.click(within(confirm).getByTestId('sale-billing-reissue-go'));
    await waitFor(() => expect(within(section).getByTestId('sale-billing-number').textContent).toBe('F-2'));
    expect(service.asked.filter((call) => call.startsWith('POST'))).toEqual(['POST /invoices/inv-1/credit-note', 'POST /invoices/for-sale/sale-1/replacement']);
    expect(within(section).getByTestId('invoice-chain-corrected').textContent).toContain('F-1');
    expect(within(section).queryByTestId('sale-billing-reissue')).toBeNull();
  });

  it('leaves a cancelled invoice offering its replacement when the replacement fails, which then issues it alone', async () => {
    const outdated = invoiceFixture({ id: 'inv-1', number: 'F-1', outdated_reasons: ['customer'] });
    service.invoices.set('inv-1', outdated);
    service.sale = saleOf(outdated);
    service.failReplacement = true;
    const section = await showBilling();
    await userEvent.click(await within(section).findByTestId('sale-billing-reissue'));
    await userEvent.click(within(await screen.findByTestId('sale-billing-reissue-confirm')).getByTestId('sale-billing-reissue-go'));
    expect((await within(section).findByTestId('sale-billing-reissue-error')).textContent).toBe('La facture n’a pas pu être remplacée. Vérifiez son état avant de réessayer.');
    expect((await within(section).findByTestId('sale-billing-cancelled')).textContent).toContain('Facture annulée par l’avoir A-1.');
    expect(within(section).queryByTestId('sale-billing-outdated')).toBeNull();

    service.failReplacement = false;
    service.asked = [];
    await userEvent.click(within(section).getByTestId('sale-billing-replacement'));
    await waitFor(() => expect(within(section).getByTestId('sale-billing-number').textContent).toBe('F-2'));
    expect(service.asked.filter((call) => call.startsWith('POST'))).toEqual(['POST /invoices/for-sale/sale-1/replacement']);
  });
});

it('asks the listed invoices again every few seconds while one of their files is pending, and stops once none is', { timeout: 30_000 }, async () => {
  service.invoices.set('inv-1', invoiceFixture({ id: 'inv-1', pdf_status: 'pending', pdf_url: null }));
  service.invoices.set('inv-2', invoiceFixture({ id: 'inv-2', number: 'F-2' }));
  const client = new QueryClient();
  const listed = renderHook(() => useListedInvoices(), { wrapper: ({ children }) => <QueryClientProvider client={client}>{children}</QueryClientProvider> });
  const asked = () => service.asked.filter((call) => call.includes('source=caisse')).length;
  await waitFor(() => expect(asked()).toBe(2), { timeout: 10_000 });
  Object.assign(service.invoices.get('inv-1')!, { pdf_status: 'done', pdf_url: 'http://127.0.0.1:9/inv-1.pdf' });
  await waitFor(() => expect(listed.result.current.data?.every((invoice) => invoice.pdf_status === 'done')).toBe(true), { timeout: 10_000 });
  const settled = asked();
  await new Promise((resolve) => setTimeout(resolve, 4_000));
  expect(asked()).toBe(settled);
});
