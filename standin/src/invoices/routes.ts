// The shop's invoices: issuing a sale's invoice, reading one, credit notes and replacements, and
// their PDFs by signed address. Everything here needs the invoicing right, reading included.

import { bookingPaymentInvoiceBodySchema, invoiceIssueBodySchema } from '@tarvo/caisse-core';
import { customerOf } from '../customers/customers.ts';
import { z } from 'zod';
import { validate } from '../http/body.ts';
import { ApiError } from '../http/errors.ts';
import { pathShopOf } from '../http/permissions.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { invoicePdfAddress } from './addresses.ts';
import { issueCreditNote, issueReplacement, issueSaleInvoice, PDF_DRAWING_MS, type IssueContext } from './issue.ts';
import { bookingEligibilityOf, bookingInvoiceRowOf, bookingPaymentOf, issueBookingInvoice } from './booking-payments.ts';
import { invoiceMailRoutes } from './invoice-mail.ts';
import { invoiceListOf, invoiceListQueryOf } from './list.ts';
import { listedInvoicesOf } from './listed.ts';
import { platformInvoiceOf, platformInvoicePdf } from './platform-invoices.ts';
import { invoiceRowOf, isTrainingShop, pdfStatusAt, presentInvoice, type JoinedInvoiceRow } from './store.ts';

const INVOICES = '/establishments/:establishment/invoices';
const invoiceRight = { access: 'session' as const, permission: 'can_issue_invoice' as const };

function invoiceReplyOf(context: RouteContext<unknown>, row: JoinedInvoiceRow) {
  const { db, documents, now } = context.services;
  return presentInvoice(db, row, now(), (ready) => invoicePdfAddress(documents, db, ready));
}

function issueContextOf(context: RouteContext<unknown>): IssueContext {
  return { db: context.services.db, establishmentId: pathShopOf(context), operatorUserId: context.session!.userId, now: context.services.now() };
}

const issued = (context: RouteContext<unknown>, row: JoinedInvoiceRow) => ({ status: 201, body: invoiceReplyOf(context, row) });

/** The document's finished PDF; one still drawn or failed gives no file. */
function readyPdfOf(context: RouteContext<unknown>): JoinedInvoiceRow {
  const row = invoiceRowOf(context.services.db, pathShopOf(context), context.params.id!);
  const status = pdfStatusAt(row, context.services.now());
  if (status === 'failed') throw new ApiError(409, 'DOCUMENT_PDF_FAILED');
  if (status !== 'done') throw new ApiError(409, 'DOCUMENT_PDF_NOT_READY');
  return row;
}

const pdfRoute = (path: string) =>
  route({
    ...invoiceRight,
    method: 'GET',
    path,
    whileShopInactive: true,
    handle(context) {
      const row = readyPdfOf(context);
      return { body: { url: invoicePdfAddress(context.services.documents, context.services.db, row) } };
    },
  });

/** The shop's documents, filtered and paged; signed addresses are made for the page's rows only. */
function listReplyOf(context: RouteContext<unknown>) {
  const { db, documents, now } = context.services;
  const establishmentId = pathShopOf(context);
  const query = invoiceListQueryOf(context.query);
  const { stored: byId, rows } = listedInvoicesOf(db, establishmentId, now());
  const page = invoiceListOf(rows, query, isTrainingShop(db, establishmentId));
  return {
    ...page,
    rows: page.rows.map((row) => (row.source === 'caisse' && row.pdf_status === 'done' ? { ...row, pdf_url: invoicePdfAddress(documents, db, byId.get(row.id)!) } : row)),
  };
}

/** The invoice block of a booking payment: the payment, its invoice if any, and what issuing one would meet. */
function bookingBlockOf(context: RouteContext<unknown>, entryId: string) {
  const { db } = context.services;
  const establishmentId = pathShopOf(context);
  const payment = bookingPaymentOf(db, establishmentId, { entryId });
  const customer = customerOf(db, establishmentId, payment.customer_id);
  const invoice = bookingInvoiceRowOf(db, payment);
  const order = db.prepare('SELECT reference FROM rental_orders WHERE id = ?').get(payment.order_id) as { reference: string };
  return {
    booking_payment: {
      id: payment.id,
      journal_entry_id: payment.journal_entry_id,
      order_reference: order.reference,
      label: payment.label,
      state: payment.state,
      amount_ttc_cents: payment.amount_ttc_cents,
      paid_at: payment.paid_at,
      customer_id: customer?.id ?? null,
      customer_is_company: customer?.customer_type === 'company',
    },
    invoice: invoice ? invoiceReplyOf(context, invoice) : null,
    eligibility: bookingEligibilityOf(db, payment, customer),
  };
}

const heldPdfBody = z.object({ pdf_status: z.enum(['pending', 'failed'], { message: 'INVALID_PDF_STATUS' }) });

export const invoiceRoutes = [
  route({ ...invoiceRight, method: 'GET', path: INVOICES, handle: (context) => ({ body: listReplyOf(context) }) }),
  route({
    ...invoiceRight,
    method: 'POST',
    path: `${INVOICES}/for-sale/:saleId`,
    handle(context) {
      const body = validate(invoiceIssueBodySchema, context.body ?? undefined);
      return issued(context, issueSaleInvoice(issueContextOf(context), context.params.saleId!, body?.company_acknowledged === true));
    },
  }),
  route({
    ...invoiceRight,
    method: 'POST',
    path: `${INVOICES}/for-sale/:saleId/replacement`,
    handle: (context) => issued(context, issueReplacement(issueContextOf(context), context.params.saleId!)),
  }),
  route({
    ...invoiceRight,
    method: 'POST',
    path: `${INVOICES}/:id/credit-note`,
    handle: (context) => issued(context, issueCreditNote(issueContextOf(context), context.params.id!)),
  }),
  route({
    ...invoiceRight,
    method: 'GET',
    path: `${INVOICES}/booking-payments/by-entry/:entryId`,
    handle: (context) => ({ body: bookingBlockOf(context, context.params.entryId!) }),
  }),
  route({
    ...invoiceRight,
    method: 'POST',
    path: `${INVOICES}/booking-payments/:id`,
    handle(context) {
      const body = validate(bookingPaymentInvoiceBodySchema, context.body);
      return issued(context, issueBookingInvoice(issueContextOf(context), context.params.id!, body.company_acknowledged));
    },
  }),
  route({
    ...invoiceRight,
    method: 'GET',
    path: `${INVOICES}/platform/:platformId`,
    handle: (context) => ({ body: platformInvoiceOf(context.services.db, pathShopOf(context), context.params.platformId!) }),
  }),
  route({
    ...invoiceRight,
    method: 'GET',
    path: `${INVOICES}/platform/:platformId/pdf`,
    whileShopInactive: true,
    handle(context) {
      const { bytes, number } = platformInvoicePdf(context.services.db, pathShopOf(context), context.params.platformId!);
      return { body: { url: context.services.documents.publish({ bytes, contentType: 'application/pdf', fileName: `${number}.pdf` }) } };
    },
  }),
  route({
    ...invoiceRight,
    method: 'GET',
    path: `${INVOICES}/:id`,
    handle: (context) => ({ body: invoiceReplyOf(context, invoiceRowOf(context.services.db, pathShopOf(context), context.params.id!)) }),
  }),
  route({
    ...invoiceRight,
    method: 'POST',
    path: `${INVOICES}/:id/retrigger-pdf`,
    handle(context) {
      const { db, now } = context.services;
      const row = invoiceRowOf(db, pathShopOf(context), context.params.id!);
      // A finished file stays as it is; a failed or held one is drawn again.
      if (pdfStatusAt(row, now()) !== 'done') {
        db.prepare("UPDATE invoices SET pdf_status = 'pending', pdf_ready_at = ? WHERE id = ?").run(new Date(now().getTime() + PDF_DRAWING_MS).toISOString(), row.id);
      }
      return { body: invoiceReplyOf(context, invoiceRowOf(db, row.establishment_id, row.id)) };
    },
  }),
  ...invoiceMailRoutes,
  pdfRoute(`${INVOICES}/:id/pdf`),
  pdfRoute(`${INVOICES}/:id/pdf/preview`),
  // Tests hold a document's PDF as being drawn, or make its drawing fail.
  route({
    method: 'POST',
    path: '/testing/invoices/:id/pdf',
    access: 'session',
    handle(context) {
      if (!context.services.settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      const body = validate(heldPdfBody, context.body);
      const row = invoiceRowOf(context.services.db, context.session!.establishmentId, context.params.id!);
      context.services.db.prepare('UPDATE invoices SET pdf_status = ?, pdf_ready_at = NULL WHERE id = ?').run(body.pdf_status, row.id);
      return { body: invoiceReplyOf(context, invoiceRowOf(context.services.db, row.establishment_id, row.id)) };
    },
  }),
];
