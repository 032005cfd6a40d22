// The returns a till takes back: reading a sale to return, by its id or by its receipt's code.

import { returnPrecheckRequestSchema, returnRequestSchema } from '@tarvo/caisse-core';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { ApiError } from '../http/errors.ts';
import { holdsPermission } from '../http/permissions.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { licenceNumberOf } from '../routes/identity.ts';
import { returnableSaleByCode, returnableSaleOf } from './returnable-sale.ts';
import { judgeReturn, type ReturnJudge } from './return-settlement.ts';
import { recordReturn } from './record-return.ts';

const judgeOf = ({ services, session }: RouteContext<unknown>): ReturnJudge => ({
  db: services.db,
  establishmentId: session!.establishmentId,
  isOwner: session!.role === 'owner',
  mayExemptVat: holdsPermission(session!, 'can_exempt_vat'),
  now: services.now(),
  today: dayIn(services.now(), shopTimeZone(services.db, session!.establishmentId)),
});

export const returnRoutes = [
  route({
    method: 'GET',
    path: '/returns/sale/:id',
    access: 'session',
    permission: 'can_refund',
    handle: ({ services, session, params }) => ({ body: returnableSaleOf(services.db, session!.establishmentId, params.id!) }),
  }),
  route({
    method: 'GET',
    path: '/returns/ticket/:code',
    access: 'session',
    permission: 'can_refund',
    handle({ services, session, params }) {
      const shop = session!.establishmentId;
      return { body: returnableSaleByCode(services.db, shop, licenceNumberOf(services.db, shop), params.code!) };
    },
  }),
  // Nothing is recorded: the service's own figures, for the till to hold its own against.
  route({
    method: 'POST',
    path: '/returns/precheck',
    access: 'session',
    permission: 'can_refund',
    body: returnPrecheckRequestSchema,
    handle(context) {
      try {
        const judged = judgeReturn(judgeOf(context), context.body);
        return { body: { refusal: judged.refusal, settlement: judged.wire, trade_in_objects: judged.objects } };
      } catch (error) {
        // What the cashier can set right on the ticket is a refusal; anything else fails the call.
        if (error instanceof ApiError && error.status < 500 && error.status !== 404) return { body: { refusal: error.code, settlement: null, trade_in_objects: [] } };
        throw error;
      }
    },
  }),
  route({
    method: 'POST',
    path: '/returns',
    access: 'session',
    permission: 'can_refund',
    idempotent: { reusedCode: 'RETURN_KEY_REUSED' },
    body: returnRequestSchema,
    handle: recordReturn,
  }),
];
