// The e-mail of an invoice or credit note: reviewed before it goes, sent to the address the
// document names, with its PDF attached, and only while the document can be sent as it is.

import type { Language } from '@tarvo/caisse-core';
import { customerOf, type Customer } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { requirePermission } from '../http/permissions.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { mailedRecord, mailRoutes, type MailedKind } from '../mail/routes.ts';
import { frameOf, renderSaleMail, type SaleMail } from '../mail/sale-mails.ts';
import { shopTextFor } from '../mail/customer-messages.ts';
import { invoiceRowOf, pdfStatusAt, presentInvoice, type JoinedInvoiceRow } from './store.ts';

const TEXTS: Record<Language, { invoice: string; creditNote: string; subject: string; message: string }> = {
  fr: { invoice: 'Facture', creditNote: 'Avoir', subject: '{document} {number} — {shop}', message: 'Bonjour,\n\nVous trouverez ci-joint votre {document_lower} {number} d’un montant de {amount}.\n\n{shop}' },
  en: { invoice: 'Invoice', creditNote: 'Credit note', subject: '{document} {number} — {shop}', message: 'Hello,\n\nPlease find attached your {document_lower} {number} for {amount}.\n\n{shop}' },
  it: { invoice: 'Fattura', creditNote: 'Nota di credito', subject: '{document} {number} — {shop}', message: 'Buongiorno,\n\nin allegato trovi la tua {document_lower} {number} di {amount}.\n\n{shop}' },
  es: { invoice: 'Factura', creditNote: 'Abono', subject: '{document} {number} — {shop}', message: 'Hola:\n\nAdjuntamos su {document_lower} {number} por un importe de {amount}.\n\n{shop}' },
  de: { invoice: 'Rechnung', creditNote: 'Gutschrift', subject: '{document} {number} — {shop}', message: 'Guten Tag,\n\nanbei erhalten Sie Ihre {document} {number} über {amount}.\n\n{shop}' },
  nl: { invoice: 'Factuur', creditNote: 'Creditnota', subject: '{document} {number} — {shop}', message: 'Hallo,\n\nIn de bijlage vindt u uw {document_lower} {number} van {amount}.\n\n{shop}' },
  pl: { invoice: 'Faktura', creditNote: 'Faktura korygująca', subject: '{document} {number} — {shop}', message: 'Dzień dobry,\n\nw załączniku przesyłamy dokument {document_lower} {number} na kwotę {amount}.\n\n{shop}' },
  pt: { invoice: 'Fatura', creditNote: 'Nota de crédito', subject: '{document} {number} — {shop}', message: 'Olá,\n\nEm anexo encontra a sua {document_lower} {number} no valor de {amount}.\n\n{shop}' },
};

/** Why the document cannot go as it is, in the order the till checks: outdated, PDF failed, PDF not ready, no address. */
function sendableAddressOf(context: RouteContext<unknown>, row: JoinedInvoiceRow): string {
  const { db, now } = context.services;
  const record = presentInvoice(db, row, now(), () => null);
  if (record.outdated_reasons.length > 0) throw new ApiError(409, 'DOCUMENT_OUTDATED');
  const pdf = pdfStatusAt(row, now());
  if (pdf === 'failed') throw new ApiError(409, 'DOCUMENT_PDF_FAILED');
  if (pdf !== 'done') throw new ApiError(409, 'DOCUMENT_PDF_NOT_READY');
  const email = record.customer_snapshot.email;
  if (typeof email !== 'string' || email === '') throw new ApiError(422, 'CUSTOMER_HAS_NO_EMAIL');
  return email;
}

function invoiceMail(db: Db, row: JoinedInvoiceRow, customer: Customer | null): SaleMail {
  const frame = frameOf(db, { establishment_id: row.establishment_id, receipt_number: row.number, total_ttc_cents: row.total_ttc_cents }, customer);
  const texts = TEXTS[frame.locale];
  const document = row.doc_type === 'credit_note' ? texts.creditNote : texts.invoice;
  // The document's kind is a fixed word of the e-mail, not a value the user's text may name.
  const fill = (text: string) => text.replaceAll('{document_lower}', document.toLowerCase()).replaceAll('{document}', document);
  return {
    frame,
    subject: fill(texts.subject),
    message: shopTextFor(db, row.establishment_id, 'invoice', frame.locale) ?? fill(texts.message),
    attachments: [`${document} ${row.number}.pdf`],
    links: [],
  };
}

const INVOICE_MAIL: MailedKind<JoinedInvoiceRow> = {
  kind: 'invoice',
  editable: true,
  load(context, establishmentId) {
    // Mailing an invoice reads it: the invoicing right comes with the mailing one.
    requirePermission(context.session!, 'can_issue_invoice');
    const row = invoiceRowOf(context.services.db, establishmentId, context.params.id!);
    return { record: row, id: row.id, establishmentId, customerId: row.customer_id };
  },
  recipientOf: sendableAddressOf,
  mail: (context, row, customer) => invoiceMail(context.services.db, row, customer),
};

export const invoiceMailRoutes = [
  ...mailRoutes('/invoices/:id/email', INVOICE_MAIL),
  route({
    access: 'session',
    permission: 'can_email_documents',
    method: 'GET',
    path: '/invoices/:id/email/draft',
    handle(context) {
      const { record: row, establishmentId, customerId } = mailedRecord(context, INVOICE_MAIL);
      const mail = invoiceMail(context.services.db, row, customerOf(context.services.db, establishmentId, customerId));
      const email = JSON.parse(row.customer_snapshot).email as string | null;
      return { body: { to: email || null, subject: mail.subject, message: mail.message, variables: mail.frame.variables, preview_html: renderSaleMail(mail).html } };
    },
  }),
];
