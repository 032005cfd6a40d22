import { z } from 'zod';
import { validate } from '../http/body.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { customerOf, type Customer } from '../customers/customers.ts';
import { saleOfShop, type SaleRow } from '../documents/receipts/sale-receipt.ts';
import { dayIn, shopTimeZone, startOfDayIn } from '../priceRules/shop-clock.ts';
import { queueSend, recipientsSince, recipientKey, scriptSend, sendOnItsWay, sendsOf, type EmailDocumentKind, type MailedDocument } from './outbox.ts';
import { productDocumentsMail, receiptMail, renderSaleMail, soldDocuments, type SaleMail } from './sale-mails.ts';
import { readSendRequest, type SendRequest } from './send-request.ts';

// Document e-mails of a sale: the receipt (reviewed, with an address the user may type) and the
// product documents of its articles. Sends go to the scripted outbox; nothing leaves the machine.

/** A receipt reaches at most this many mailboxes a sale and business day. */
export const RECEIPT_RECIPIENT_LIMIT = 5;

const mailRight = { access: 'session' as const, permission: 'can_email_documents' as const };

/** The sale of the caller's shop, outside training: a training session sends no e-mail. */
function mailedSale(context: RouteContext<unknown>): SaleRow {
  const session = context.session!;
  if (session.trainingSessionId) throw new ApiError(403, 'TRAINING_NO_EMAIL');
  return saleOfShop(context.services.db, session.establishmentId, context.params.id!);
}

const documentOf = (sale: SaleRow, kind: EmailDocumentKind): MailedDocument => ({ establishmentId: sale.establishment_id, kind, id: sale.id });

/** The typed address, else the customer's; a sale with neither cannot be sent. */
function recipientOf(request: SendRequest, customer: Customer | null): string {
  if (request.recipient) return request.recipient;
  if (!customer) throw new ApiError(422, 'SALE_HAS_NO_CUSTOMER');
  if (!customer.email) throw new ApiError(422, 'CUSTOMER_HAS_NO_EMAIL');
  return customer.email;
}

function checkRecipientLimit(context: RouteContext<unknown>, document: MailedDocument, recipient: string): void {
  const { db } = context.services;
  const timeZone = shopTimeZone(db, document.establishmentId);
  const today = startOfDayIn(dayIn(context.services.now(), timeZone), timeZone);
  const reached = recipientsSince(db, document, today);
  if (!reached.includes(recipientKey(recipient)) && reached.length >= RECEIPT_RECIPIENT_LIMIT) {
    throw new ApiError(422, 'RECEIPT_RECIPIENT_LIMIT', String(RECEIPT_RECIPIENT_LIMIT));
  }
}

interface MailedKind {
  kind: EmailDocumentKind;
  /** Whether the user may rewrite the subject and message. */
  editable: boolean;
  /** Refusals that come before any mailbox is considered: the document must be there to be sent. */
  checkDocument(context: RouteContext<unknown>, sale: SaleRow): void;
  checkRecipient?(context: RouteContext<unknown>, document: MailedDocument, recipient: string): void;
  mail(context: RouteContext<unknown>, sale: SaleRow, customer: Customer | null): SaleMail;
}

const RECEIPT_MAIL: MailedKind = {
  kind: 'receipt',
  editable: true,
  checkDocument(context, sale) {
    if (context.services.documentReadiness.stillProducing(`receipt:${sale.id}`)) throw new ApiError(409, 'DOCUMENT_PDF_NOT_READY');
  },
  checkRecipient: checkRecipientLimit,
  mail: (context, sale, customer) => receiptMail(context.services.db, sale, customer),
};

const PRODUCT_DOCUMENTS_MAIL: MailedKind = {
  kind: 'product_documents',
  editable: false,
  checkDocument(context, sale) {
    if (soldDocuments(context.services.db, sale).length === 0) throw new ApiError(422, 'SALE_HAS_NO_PRODUCT_DOCUMENTS');
  },
  mail: (context, sale, customer) => productDocumentsMail(context.services, sale, customer, soldDocuments(context.services.db, sale)),
};

/** POST queues a send (or points at the one already on its way); GET lists the document's sends. */
function mailRoutes(path: string, mailed: MailedKind) {
  return [
    route({
      ...mailRight,
      method: 'POST',
      path,
      // Handing out a recorded sale's documents changes nothing of it: a locked shop still does.
      whileShopInactive: true,
      handle(context) {
        const request = readSendRequest(context.body, mailed.editable);
        const sale = mailedSale(context);
        const { db, now } = context.services;
        const customer = customerOf(db, sale.establishment_id, sale.customer_id);
        const recipient = recipientOf(request, customer);
        mailed.checkDocument(context, sale);
        const document = documentOf(sale, mailed.kind);
        const pending = sendOnItsWay(db, now(), document, recipient);
        if (pending) return { body: { id: pending.id, duplicate: true, recipient: pending.recipient } };
        mailed.checkRecipient?.(context, document, recipient);
        const drafted = mailed.mail(context, sale, customer);
        const edited = request.subject === undefined ? drafted : { ...drafted, subject: request.subject, message: request.message ?? null };
        const send = queueSend(db, now(), document, { recipient, ...renderSaleMail(edited) });
        return { status: 201, body: { id: send.id, duplicate: false, recipient } };
      },
    }),
    route({
      ...mailRight,
      method: 'GET',
      path,
      handle(context) {
        const sale = mailedSale(context);
        return { body: sendsOf(context.services.db, context.services.now(), documentOf(sale, mailed.kind)) };
      },
    }),
  ];
}

const scriptBody = z
  .object({
    // Every status but the one a send starts in.
    status: z.enum(['retrying', 'sent', 'delivered', 'bounced', 'failed'], { message: 'INVALID_SEND_STATUS' }),
    error_code: z.union([z.literal(300), z.literal(406)], { message: 'INVALID_ERROR_CODE' }).optional(),
  })
  .refine((body) => body.error_code === undefined || body.status === 'failed' || body.status === 'bounced', { message: 'INVALID_ERROR_CODE', path: ['error_code'] });

export const documentMailRoutes = [
  ...mailRoutes('/sales/:id/receipt/email', RECEIPT_MAIL),
  ...mailRoutes('/sales/:id/product-documents/email', PRODUCT_DOCUMENTS_MAIL),
  route({
    ...mailRight,
    method: 'GET',
    path: '/sales/:id/receipt/email/draft',
    handle(context) {
      const sale = mailedSale(context);
      const customer = customerOf(context.services.db, sale.establishment_id, sale.customer_id);
      const mail = receiptMail(context.services.db, sale, customer);
      return {
        body: {
          to: customer?.email ?? null,
          subject: mail.subject,
          message: mail.message,
          variables: mail.frame.variables,
          preview_html: renderSaleMail(mail).html,
        },
      };
    },
  }),
  route({
    method: 'POST',
    path: '/testing/outbox/:sendId',
    access: 'session',
    handle({ services, session, params, body: raw }) {
      if (!services.settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      const body = validate(scriptBody, raw);
      return { body: scriptSend(services.db, services.now(), session!.establishmentId, params.sendId!, body.status, body.error_code ?? null) };
    },
  }),
];
