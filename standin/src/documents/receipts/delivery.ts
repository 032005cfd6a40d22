import { z } from 'zod';
import { ApiError } from '../../http/errors.ts';
import { route } from '../../http/routes.ts';
import { REAL_SHOP } from '../../routes/legal-identity.ts';
import { requireOwner } from '../../routes/terminals.ts';
import { customerOf, recordEmailConsent } from '../../customers/customers.ts';
import { emailAddress } from '../../mail/send-request.ts';
import { pdfOf, RECEIPT, saleForDocument } from './routes.ts';
import { saleOfShop } from './sale-receipt.ts';

// How a receipt reaches the customer: the shop's default mode, the public link a QR code shows,
// and the offers consent a customer gives while asking for an e-mailed receipt.

export const RECEIPT_DELIVERY_MODES = ['none', 'print', 'email', 'qr'] as const;

/** The public receipt link stays valid as long as the till tells the customer. */
export const RECEIPT_LINK_SECONDS = 30 * 24 * 3600;

const deliveryBody = z.object({
  receipt_delivery_default: z.enum(RECEIPT_DELIVERY_MODES, { message: 'INVALID_RECEIPT_DELIVERY' }).nullable(),
});

export const receiptDeliveryRoutes = [
  route({
    method: 'GET',
    path: '/establishments/me/receipt-delivery',
    access: 'session',
    handle({ services, session }) {
      // A training twin follows its real shop's choice.
      const row = services.db.prepare(`SELECT receipt_delivery_default FROM establishments WHERE id = (${REAL_SHOP})`).get(session!.establishmentId) as {
        receipt_delivery_default: string | null;
      };
      return { body: row };
    },
  }),
  route({
    method: 'PUT',
    path: '/establishments/me/receipt-delivery',
    access: 'session',
    body: deliveryBody,
    handle({ services, session, body, changed }) {
      requireOwner(session!);
      if (session!.trainingSessionId) throw new ApiError(403, 'TRAINING_SCOPE_MISMATCH');
      services.db.prepare('UPDATE establishments SET receipt_delivery_default = ? WHERE id = ?').run(body.receipt_delivery_default, session!.establishmentId);
      changed('establishment.changed');
      return { body };
    },
  }),
  route({
    method: 'POST',
    path: '/sales/:id/receipt/link',
    access: 'session',
    whileShopInactive: true,
    handle(context) {
      const sale = saleForDocument(context, context.params.id!, RECEIPT);
      const { db, documents, now } = context.services;
      // Drawn when opened, from the recorded sale, so the link holds no copy of its own.
      const url = documents.publish({ bytes: () => pdfOf(db, sale, RECEIPT), contentType: 'application/pdf', fileName: `${sale.receipt_number}.pdf` }, RECEIPT_LINK_SECONDS);
      return { status: 201, body: { url, expires_at: new Date(now().getTime() + RECEIPT_LINK_SECONDS * 1000).toISOString() } };
    },
  }),
  route({
    method: 'POST',
    path: '/sales/:id/receipt-consent',
    access: 'session',
    permission: 'can_sell',
    handle({ services, session, params, body }) {
      const email = emailAddress((body as { email?: unknown } | undefined)?.email);
      const { db } = services;
      const sale = saleOfShop(db, session!.establishmentId, params.id!);
      const customer = customerOf(db, sale.establishment_id, sale.customer_id);
      if (!customer) throw new ApiError(422, 'SALE_HAS_NO_CUSTOMER');
      // Consent belongs to one mailbox: given for another address, it is not this customer's to record.
      if (customer.email && customer.email.toLowerCase() !== email.toLowerCase()) throw new ApiError(409, 'CONSENT_EMAIL_MISMATCH');
      const at = services.now().toISOString();
      recordEmailConsent(db, sale.establishment_id, customer.id, email, at);
      return { body: { customer_id: customer.id, email_consent: true, email_consent_at: at } };
    },
  }),
];
