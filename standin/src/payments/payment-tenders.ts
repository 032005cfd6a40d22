import { BUILT_IN_TENDERS, isPaymentMethod, PAYMENT_METHOD_TRAITS, paymentTendersBodySchema, schemeDisplayName, tenderKey, type OfferedTender } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';

/** The shop's offered tenders in their order; the built-in list until the owner saves one. */
export function offeredTendersOf(db: Db, establishmentId: string): OfferedTender[] {
  const row = db.prepare('SELECT tenders FROM payment_tenders WHERE establishment_id = ?').get(establishmentId) as { tenders: string } | undefined;
  const list = row ? (JSON.parse(row.tenders) as OfferedTender[]) : BUILT_IN_TENDERS;
  return list.map(({ method, payment_scheme }) => ({
    method,
    payment_scheme,
    scheme_label: payment_scheme ? schemeDisplayName(method, payment_scheme) : null,
  }));
}

/** The offered tender a payment uses: its scheme counts only for a method that needs one. */
const tenderOfPayment = (payment: { method: string; payment_scheme?: string | null }) =>
  tenderKey(payment.method, isPaymentMethod(payment.method) && PAYMENT_METHOD_TRAITS[payment.method].scheme === 'required' ? payment.payment_scheme || null : null);

/**
 * A sale is paid only with tenders the shop offers: a line whose tender the owner removed is
 * refused, naming the tender keys concerned. Lines the system posts (rounding, a trade-in's value)
 * are no tender and never offered.
 */
export function checkSaleTenders(db: Db, establishmentId: string, payments: readonly { method: string; payment_scheme?: string | null }[]): void {
  const offered = new Set(offeredTendersOf(db, establishmentId).map((tender) => tenderKey(tender.method, tender.payment_scheme)));
  const refused = [
    ...new Set(
      payments
        .filter((payment) => !isPaymentMethod(payment.method) || PAYMENT_METHOD_TRAITS[payment.method].postedBy !== 'system')
        .map(tenderOfPayment)
        .filter((key) => !offered.has(key)),
    ),
  ];
  if (refused.length > 0) throw new ApiError(422, 'PAYMENT_SCHEME_NOT_ENABLED', refused.join(','));
}

/** The tenders the shop offers at its tills: every till reads them, the owner saves the whole list. */
export const paymentTenderRoutes = [
  route({
    method: 'GET',
    path: '/payment-tenders',
    access: 'session',
    handle: ({ services, session }) => ({ body: { tenders: offeredTendersOf(services.db, session!.establishmentId) } }),
  }),
  route({
    method: 'PUT',
    path: '/payment-tenders',
    access: 'session',
    body: paymentTendersBodySchema,
    handle({ services, session, body, changed }) {
      if (session!.role !== 'owner') throw new ApiError(403, 'OWNER_ROLE_REQUIRED');
      // Only the two known fields are kept; the labels are the registry's, added on reading.
      const tenders = body.tenders.map(({ method, payment_scheme }) => ({ method, payment_scheme: payment_scheme || null }));
      services.db
        .prepare(`INSERT INTO payment_tenders (establishment_id, tenders, updated_at) VALUES (?, ?, ?)
          ON CONFLICT (establishment_id) DO UPDATE SET tenders = excluded.tenders, updated_at = excluded.updated_at`)
        .run(session!.establishmentId, JSON.stringify(tenders), services.now().toISOString());
      changed('payment_tenders.changed');
      return { body: { tenders: offeredTendersOf(services.db, session!.establishmentId) } };
    },
  }),
];
