import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, test } from 'vitest';
import type { InvoiceRecord } from './invoice-record.ts';
import type { ArrivedRequest, PlannedAnswer } from '../testing/loopback-service.ts';
import { chainLinks, invoiceFixture } from './testing/invoice-fixture.ts';
import { serveInvoicesForFile, SHOP_INVOICES, shopToken } from './testing/invoice-service.ts';

// The invoice panel against a loopback service: its actions, its chain, its PDF region.
let plan: (request: ArrivedRequest) => PlannedAnswer | null = () => null;
const service = serveInvoicesForFile((request) => plan(request));

await import('../i18n');
const { renderScreen } = await import('../testing/render-screen.tsx');
const { InvoicePanel } = await import('./InvoicePanel');
const { adopt } = await import('../services/session.service.ts');
const { formatFragment } = await import('../navigation/routes.ts');
const { setMoneyContext } = await import('../money');
setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });

beforeEach(() => {
  adopt(shopToken(), 'fr');
  window.location.hash = formatFragment({ screen: 'factures' });
});

/** The service holds these documents by id; other calls go to `more`. */
function serve(documents: InvoiceRecord[], more: (request: ArrivedRequest) => PlannedAnswer | null = () => null) {
  plan = (request) => {
    const own = more(request);
    if (own) return own;
    const found = documents.find((document) => request.path === `GET ${SHOP_INVOICES}/${document.id}`);
    return found ? { status: 200, body: found } : null;
  };
}

function showPanel(id: string) {
  renderScreen(<InvoicePanel id={id} />, { recordPanels: true, toasts: true });
}

const detailReads = (id: string) => service.arrived.filter((request) => request.path === `GET ${SHOP_INVOICES}/${id}`).length;
const openedStack = () => new URLSearchParams(window.location.hash.split('?')[1] ?? '').get('s');

describe('the credit note', () => {
  test('confirmed with the amount, a refusal says so, a second try opens the new credit note and reads the invoice again', async () => {
    const user = userEvent.setup();
    const issued = invoiceFixture(chainLinks.credit_note);
    let refuse = true;
    serve([invoiceFixture({ pdf_status: 'pending', pdf_url: null })], (request) => {
      if (request.path !== `POST ${SHOP_INVOICES}/inv-1/credit-note`) return null;
      if (refuse) {
        refuse = false;
        return { status: 409, body: { message: 'INVOICE_ALREADY_CANCELLED' } };
      }
      return { status: 201, body: issued };
    });
    showPanel('inv-1');
    await screen.findByText('F-2026-0001');
    // A standing invoice has no chain to show.
    expect(screen.queryByTestId('invoice-chain')).toBeNull();

    await user.click(screen.getByTestId('invoice-menu'));
    await user.click(screen.getByTestId('invoice-credit-note'));
    const dialog = await screen.findByTestId('invoice-credit-note-dialog');
    expect(within(dialog).getByText('Annuler la facture F-2026-0001 ?')).toBeTruthy();
    expect(within(dialog).getByText(/^L’avoir de 120,00\s€ annulera la facture ; cette action est définitive\.$/)).toBeTruthy();

    await user.click(within(dialog).getByTestId('invoice-credit-note-confirm'));
    await within(dialog).findByText('Erreur lors de l’émission de l’avoir.');
    const readsBefore = detailReads('inv-1');

    await user.click(within(dialog).getByTestId('invoice-credit-note-confirm'));
    await waitFor(() => expect(screen.queryByTestId('invoice-credit-note-dialog')).toBeNull());
    expect(openedStack()).toBe('invoice:cn-1');
    await waitFor(() => expect(detailReads('inv-1')).toBeGreaterThan(readsBefore));
  });
});

describe('the chain and its notices', () => {
  test('a replaced invoice shows its chain, the others open from it', async () => {
    const user = userEvent.setup();
    serve([invoiceFixture(chainLinks.replaced)]);
    showPanel('inv-1');
    const chain = await screen.findByTestId('invoice-chain');
    expect(within(chain).getByText('Documents liés')).toBeTruthy();
    expect(screen.getByText('Facture annulée par l’avoir A-2026-0001, remplacée par la facture F-2026-0002.')).toBeTruthy();
    await user.click(within(chain).getByTestId('invoice-chain-open-replacement'));
    expect(openedStack()).toBe('invoice:inv-2');
  });

  test('a cancelled invoice of a sale offers its replacement, and a refusal reads the service’s reason', async () => {
    const user = userEvent.setup();
    serve([invoiceFixture(chainLinks.cancelled)], (request) =>
      request.path === `POST ${SHOP_INVOICES}/for-sale/sale-1/replacement` ? { status: 409, body: { message: 'INVOICE_ALREADY_REPLACED' } } : null,
    );
    showPanel('inv-1');
    await screen.findByText(/^Facture annulée par l’avoir A-2026-0001\. Elle ne peut plus être modifiée/);
    await user.click(screen.getByTestId('invoice-notice-replacement'));
    await screen.findByText('Cette facture a déjà été remplacée.');
  });
});

describe('the PDF region', () => {
  test('while the PDF is pending the panel asks again every few seconds, and stops once it is made', { timeout: 60_000 }, async () => {
    // The document stays pending until the test has seen the pending notice, whatever the number of reads
    // before it; then it fails, and the panel must stop asking.
    let reads = 0;
    let made = false;
    plan = (request) => {
      if (request.path !== `GET ${SHOP_INVOICES}/inv-1`) return null;
      reads += 1;
      return { status: 200, body: invoiceFixture(made ? { pdf_status: 'failed', pdf_url: null } : { pdf_status: 'pending', pdf_url: null }) };
    };
    showPanel('inv-1');
    // A loaded machine may be slow to draw the panel: the bounds are generous, the poll itself runs every three seconds.
    await screen.findByText('Le PDF est en cours de génération. Il s’affichera dès qu’il est prêt.', {}, { timeout: 20_000 });
    made = true;
    await screen.findByText('La génération du PDF a échoué. Relancez-la pour afficher le document.', {}, { timeout: 20_000 });
    expect(screen.getByTestId('invoice-pdf-regenerate')).toBeTruthy();
    const settled = reads;
    await new Promise((resolve) => setTimeout(resolve, 4_000));
    expect(reads).toBe(settled);
  });

  test('a preview whose file cannot be fetched says so and offers to try again', async () => {
    serve([invoiceFixture({ pdf_url: `${service.url}/signed/inv-1.pdf` })], (request) => {
      if (request.path === `GET ${SHOP_INVOICES}/inv-1/pdf/preview`) return { status: 200, body: { url: `${service.url}/signed/inv-1.pdf` } };
      if (request.path === 'GET /signed/inv-1.pdf') return { status: 500 };
      return null;
    });
    showPanel('inv-1');
    await screen.findByText('Le PDF n’a pas pu être affiché. Vérifiez la connexion, puis réessayez.');
    expect(screen.getByTestId('invoice-pdf-retry').textContent).toBe('Réessayer');
  });

  test('a document the service does not know reads as not found', async () => {
    showPanel('inv-404');
    await screen.findByText('Ce document est introuvable.');
  });
});
