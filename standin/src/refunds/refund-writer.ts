// Who records a refund, and where: the caller's shop and till, its open drawer, and the clock.

import { openSessionOf, tillOf } from '../cash/sessions.ts';
import type { RouteContext } from '../http/routes.ts';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { shopCurrency } from '../sales/record-sale.ts';
import type { RefundWriter } from './record-refund.ts';

/** The writer of a refund the caller asks for at `now`, from its session and till. */
export function refundWriterOf(context: RouteContext<unknown>, now: Date): RefundWriter {
  const { services, session } = context;
  const { db } = services;
  const shop = session!.establishmentId;
  const terminalId = tillOf(context);
  return {
    db,
    establishmentId: shop,
    terminalId,
    openSessionId: openSessionOf(db, shop, terminalId)?.id ?? null,
    operatorUserId: session!.userId,
    training: session!.trainingSessionId !== undefined,
    currency: shopCurrency(db, shop),
    today: dayIn(now, shopTimeZone(db, shop)),
    now,
    signingKey: services.signingKey,
    arrival: context.arrival,
    arrivals: services.arrivals,
  };
}
