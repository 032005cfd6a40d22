import { discountPolicyOf } from '@tarvo/caisse-core';
import { openSessionOf, tillOf } from '../cash/sessions.ts';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Session } from '../http/routes.ts';
import { wentLiveAt } from '../routes/identity.ts';
import { recordSale, shopCurrency } from './record-sale.ts';
import { precheckBodySchema, saleBodySchema } from './sale-body.ts';
import { checkTicket, precheckTicketOf } from './ticket-check.ts';

/** The operator's discount ceiling in the shop the till trades in, as GET /users/me gives it. */
function discountPolicyIn(db: Db, session: Session) {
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
      return { body: checkTicket(services.db, shop, precheckTicketOf(body), shopCurrency(services.db, shop), services.now()).verdict };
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
      if (wentLiveAt(services.db, session!.establishmentId) === null) throw new ApiError(403, 'SHOP_NOT_LIVE');
      const terminalId = tillOf(context);
      const open = openSessionOf(services.db, session!.establishmentId, terminalId);
      if (!open) throw new ApiError(409, 'NO_OPEN_SESSION');
      const sale = recordSale(
        { db: services.db, establishmentId: session!.establishmentId, terminalId, sessionId: open.id, operatorUserId: session!.userId, discountPolicy: discountPolicyIn(services.db, session!), now: services.now() },
        body,
      );
      context.changed('stock.changed');
      context.changed('session.changed');
      return { status: 201, body: sale };
    },
  }),
];
