import { z } from 'zod';
import { validate } from '../http/body.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { customerOf, type Customer } from '../customers/customers.ts';
import { refundOfShop, type RefundEntry } from '../documents/receipts/refund-receipt.ts';
import { saleOfShop, type SaleRow } from '../documents/receipts/sale-receipt.ts';
import { dayIn, shopTimeZone, startOfDayIn } from '../priceRules/shop-clock.ts';
import { queueSend, recipientsSince, recipientKey, scriptSend, sendOnItsWay, sendsOf, type EmailDocumentKind, type MailedDocument } from './outbox.ts';
import { productDocumentsMail, receiptMail, refundReceiptMail, renderSaleMail, soldDocuments, type SaleMail } from './sale-mails.ts';
import { readSendRequest, type SendRequest } from './send-request.ts';

// Document e-mails of a sale and of its refunds: the receipts (reviewed, with an address the user may type) and the
// product documents of its articles. Sends go to the scripted outbox; nothing leaves the machine.

/** A receipt reaches at most this many mailboxes a sale and business day. */
export const RECEIPT_RECIPIENT_LIMIT = 5;

const mailRight = { access: 'session' as const, permission: 'can_email_documents' as const };

/** A record to mail, as its kind loads it from the caller's shop. */
export interface Loaded<T> {
  record: T;
  id: string;
  establishmentId: string;
  customerId: string | null;
}

const loadSale = (context: RouteContext<unknown>, establishmentId: string): Loaded<SaleRow> => {
  const sale = saleOfShop(context.services.db, establishmentId, context.params.id!);
  return { record: sale, id: sale.id, establishmentId: sale.establishment_id, customerId: sale.customer_id };
};

/** The record of the caller's shop, outside training: a training session sends no e-mail. */
export function mailedRecord<T>(context: RouteContext<unknown>, mailed: MailedKind<T>): Loaded<T> {
  const session = context.session!;
  if (session.trainingSessionId) throw new ApiError(403, 'TRAINING_NO_EMAIL');
  return mailed.load(context, session.establishmentId);
}

const documentOf = (loaded: Loaded<unknown>, kind: EmailDocumentKind): MailedDocument => ({ establishmentId: loaded.establishmentId, kind, id: loaded.id });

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

export interface MailedKind<T> {
  kind: EmailDocumentKind;
  /** The record named by the path, in this shop: one of another shop is not found. */
  load(context: RouteContext<unknown>, establishmentId: string): Loaded<T>;
  /** Whether the user may rewrite the subject and message. */
  editable: boolean;
  /** Refusals that come before any mailbox is considered: the document must be there to be sent. */
  checkDocument?(context: RouteContext<unknown>, record: T): void;
  checkRecipient?(context: RouteContext<unknown>, document: MailedDocument, recipient: string): void;
  /** The document's own address, for kinds sent to what the document names rather than to a typed or the customer's address. */
  recipientOf?(context: RouteContext<unknown>, record: T): string;
  mail(context: RouteContext<unknown>, record: T, customer: Customer | null): SaleMail;
}

const RECEIPT_MAIL: MailedKind<SaleRow> = {
  kind: 'receipt',
  load: loadSale,
  editable: true,
  checkDocument(context, sale) {
    if (context.services.documentReadiness.stillProducing(`receipt:${sale.id}`)) throw new ApiError(409, 'DOCUMENT_PDF_NOT_READY');
  },
  checkRecipient: checkRecipientLimit,
  mail: (context, sale, customer) => receiptMail(context.services.db, sale, customer),
};

const PRODUCT_DOCUMENTS_MAIL: MailedKind<SaleRow> = {
  kind: 'product_documents',
  load: loadSale,
  editable: false,
  checkDocument(context, sale) {
    if (soldDocuments(context.services.db, sale).length === 0) throw new ApiError(422, 'SALE_HAS_NO_PRODUCT_DOCUMENTS');
  },
  mail: (context, sale, customer) => productDocumentsMail(context.services, sale, customer, soldDocuments(context.services.db, sale)),
};

/** A refund's receipt goes to the refunded sale's customer, under the sale receipt's rules. */
const REFUND_RECEIPT_MAIL: MailedKind<RefundEntry> = {
  kind: 'refund_receipt',
  editable: false,
  load(context, establishmentId) {
    const refund = refundOfShop(context.services.db, establishmentId, context.params.id!);
    const sale = saleOfShop(context.services.db, establishmentId, refund.payload.origin_sale_id);
    return { record: refund, id: refund.id, establishmentId, customerId: sale.customer_id };
  },
  checkRecipient: checkRecipientLimit,
  mail: (context, refund, customer) => refundReceiptMail(context.services.db, refund, customer),
};

/** POST queues a send (or points at the one already on its way); GET lists the document's sends. */
export function mailRoutes<T>(path: string, mailed: MailedKind<T>) {
  return [
    route({
      ...mailRight,
      method: 'POST',
      path,
      // Handing out a recorded sale's documents changes nothing of it: a locked shop still does.
      whileShopInactive: true,
      handle(context) {
        const request = readSendRequest(context.body, mailed.editable);
        const loaded = mailedRecord(context, mailed);
        const { db, now } = context.services;
        const customer = customerOf(db, loaded.establishmentId, loaded.customerId);
        const recipient = mailed.recipientOf ? mailed.recipientOf(context, loaded.record) : recipientOf(request, customer);
        mailed.checkDocument?.(context, loaded.record);
        const document = documentOf(loaded, mailed.kind);
        const pending = sendOnItsWay(db, now(), document, recipient);
        if (pending) return { body: { id: pending.id, duplicate: true, recipient: pending.recipient } };
        mailed.checkRecipient?.(context, document, recipient);
        const drafted = mailed.mail(context, loaded.record, customer);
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
        return { body: sendsOf(context.services.db, context.services.now(), documentOf(mailedRecord(context, mailed), mailed.kind)) };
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
  ...mailRoutes('/refunds/:id/receipt/email', REFUND_RECEIPT_MAIL),
  route({
    ...mailRight,
    method: 'GET',
    path: '/sales/:id/receipt/email/draft',
    handle(context) {
      const { record: sale, establishmentId, customerId } = mailedRecord(context, RECEIPT_MAIL);
      const customer = customerOf(context.services.db, establishmentId, customerId);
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
