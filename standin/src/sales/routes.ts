import { discountPolicyOf } from '@tarvo/caisse-core';
import { z } from 'zod';
import { customerBookingsPage } from '../customers/bookings.ts';
import { customerOf } from '../customers/customers.ts';
import { openSessionOf, tillOf } from '../cash/sessions.ts';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { holdsPermission, requirePermission } from '../http/permissions.ts';
import { route, type Session } from '../http/routes.ts';
import { promoAdjustmentOf } from '../promo/sale-promo.ts';
import { wentLiveAt } from '../routes/identity.ts';
import { isStoredValueMethod } from '../storedValue/sale-stored-value.ts';
import { recordSale, shopCurrency } from './record-sale.ts';
import { refuseCustomerChangeWhileInvoiced } from '../invoices/sale-fields.ts';
import { giftCardBlockerOf, withMaskedGiftCards } from '../storedValue/sale-gift-cards.ts';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { precheckBodySchema, saleBodySchema } from './sale-body.ts';
import { customerSalesPage, saleRecordOf, salesPageQueryOf } from './sale-record.ts';
import { checkTicket, precheckTicketOf } from './ticket-check.ts';
import { refuseTradeInsWithoutRight, tradeInBlockerOf } from '../tradeIns/sale-trade-ins.ts';
import { vatBlockerOf } from '../vat/sale-vat.ts';
import { markingBlockersOf } from '../engraving/sale-markings.ts';

/** The operator's discount ceiling in the shop the till trades in, as GET /users/me gives it. */
export function discountPolicyIn(db: Db, session: Session) {
  const member = db.prepare('SELECT discount_max_pct FROM memberships WHERE user_id = ? AND establishment_id = ?').get(session.userId, session.registerShopId) as
    | { discount_max_pct: number | null }
    | undefined;
  return discountPolicyOf({ role: session.role, discount_max_pct: member?.discount_max_pct ?? null });
}

export const saleRoutes = [
  route({
    method: 'POST',
    path: '/sales/precheck',
    access: 'session',
    permission: 'can_sell',
    body: precheckBodySchema,
    handle({ services, session, body }) {
      const shop = session!.establishmentId;
      refuseTradeInsWithoutRight(session!, body);
      const currency = shopCurrency(services.db, shop);
      const { verdict, catalogue } = checkTicket(services.db, shop, precheckTicketOf(body), currency, services.now());
      const vatBlocker = vatBlockerOf({ db: services.db, establishmentId: shop, mayExemptVat: holdsPermission(session!, 'can_exempt_vat'), catalogue, now: services.now() }, body);
      const giftCardBlocker = giftCardBlockerOf(services.db, body, { establishmentId: shop, currency, today: dayIn(services.now(), shopTimeZone(services.db, shop)) });
      return { body: { ...verdict, gift_card_blocker: giftCardBlocker, ...tradeInBlockerOf(services.db, shop, body, services.now()), ...markingBlockersOf(services.db, shop, body), vat_blocker: vatBlocker } };
    },
  }),
  route({
    method: 'POST',
    path: '/sales',
    access: 'session',
    permission: 'can_sell',
    idempotent: true,
    body: saleBodySchema,
    handle(context) {
      const { services, session, body } = context;
      if (promoAdjustmentOf(body.adjustments)) requirePermission(session!, 'can_apply_promo_code');
      refuseTradeInsWithoutRight(session!, body);
      if (wentLiveAt(services.db, session!.establishmentId) === null) throw new ApiError(403, 'SHOP_NOT_LIVE');
      const terminalId = tillOf(context);
      const open = openSessionOf(services.db, session!.establishmentId, terminalId);
      if (!open) throw new ApiError(409, 'NO_OPEN_SESSION');
      const sale = recordSale(
        { db: services.db, establishmentId: session!.establishmentId, terminalId, sessionId: open.id, operatorUserId: session!.userId, discountPolicy: discountPolicyIn(services.db, session!), mayExemptVat: holdsPermission(session!, 'can_exempt_vat'), now: services.now(), signingKey: services.signingKey },
        body,
      );
      context.changed('stock.changed');
      context.changed('session.changed');
      if (sale.issued_gift_cards.length > 0 || body.payments.some((payment) => isStoredValueMethod(payment.method))) context.changed('stored_value.changed');
      return { status: 201, body: sale, repeatBody: withMaskedGiftCards(sale) };
    },
  }),
  // The corrections a recorded sale takes afterwards: the customer it was for and its note. Neither
  // is part of what the sale's entry seals, so the sealed figures stay as they were.
  route({
    method: 'PATCH',
    path: '/sales/:id/customer',
    access: 'session',
    permission: 'can_sell',
    body: z.object({ customer_id: z.string({ message: 'CUSTOMER_REQUIRED' }).min(1, 'CUSTOMER_REQUIRED').max(100, 'CUSTOMER_NOT_FOUND') }),
    handle({ services, session, params, body }) {
      const shop = session!.establishmentId;
      const sale = saleRecordOf(services.db, shop, params.id!);
      if (!customerOf(services.db, shop, body.customer_id)) throw new ApiError(404, 'CUSTOMER_NOT_FOUND', body.customer_id);
      if (body.customer_id !== sale.customer_id) refuseCustomerChangeWhileInvoiced(services.db, sale);
      services.db.prepare('UPDATE sales SET customer_id = ? WHERE id = ?').run(body.customer_id, sale.id);
      return { body: saleRecordOf(services.db, shop, sale.id, services.now(), services.documents) };
    },
  }),
  route({
    method: 'PATCH',
    path: '/sales/:id/note',
    access: 'session',
    permission: 'can_sell',
    body: z.object({
      note: z.string({ message: 'INVALID_NOTE' }).max(2000, 'INVALID_NOTE').nullable(),
      note_is_public: z.boolean({ message: 'INVALID_NOTE' }).optional(),
    }),
    handle({ services, session, params, body }) {
      const shop = session!.establishmentId;
      const sale = saleRecordOf(services.db, shop, params.id!);
      // Kept trimmed; an empty note is no note, and no note is ever public.
      const note = body.note?.trim() || null;
      services.db.prepare('UPDATE sales SET note = ?, note_is_public = ? WHERE id = ?').run(note, note !== null && body.note_is_public ? 1 : 0, sale.id);
      return { body: saleRecordOf(services.db, shop, sale.id, services.now(), services.documents) };
    },
  }),
  route({
    method: 'GET',
    path: '/sales/:id',
    access: 'session',
    handle: ({ services, session, params }) => ({ body: saleRecordOf(services.db, session!.establishmentId, params.id!, services.now(), services.documents) }),
  }),
  route({
    method: 'GET',
    path: '/sales/customer/:id',
    access: 'session',
    permission: 'can_view_customers',
    handle({ services, session, params, query }) {
      const shop = session!.establishmentId;
      const page = salesPageQueryOf(query);
      if (!customerOf(services.db, shop, params.id!)) throw new ApiError(404, 'CUSTOMER_NOT_FOUND', params.id);
      return { body: customerSalesPage(services.db, shop, params.id!, page) };
    },
  }),
  route({
    method: 'GET',
    path: '/sales/customer/:id/reservations',
    access: 'session',
    permission: 'can_view_customers',
    handle({ services, session, params, query }) {
      const shop = session!.establishmentId;
      const page = salesPageQueryOf(query);
      if (!customerOf(services.db, shop, params.id!)) throw new ApiError(404, 'CUSTOMER_NOT_FOUND', params.id);
      return { body: customerBookingsPage(services.db, shop, params.id!, page) };
    },
  }),
];
