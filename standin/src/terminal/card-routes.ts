import { z } from 'zod';
import { tillOf } from '../cash/sessions.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Reply, type RouteContext } from '../http/routes.ts';
import { cancelPayment, orphansOf, paymentOf, pendingOf, pollPayment, readersOf, refundPayment, startPayment, type CardPaymentRow } from './scripted-terminal.ts';

/** What one payment may ask of a reader: the most the till's keypad types. */
const MAX_CARD_CENTS = 99_999_999;

const startBody = z.object({
  amount_cents: z.number({ message: 'INVALID_AMOUNT' }).int('INVALID_AMOUNT').min(1, 'INVALID_AMOUNT').max(MAX_CARD_CENTS, 'INVALID_AMOUNT'),
  reader_id: z.string({ message: 'READER_NOT_FOUND' }).min(1, 'READER_NOT_FOUND').max(100, 'READER_NOT_FOUND').optional(),
});

/** The shop and till a card call speaks for; the terminal takes no payment in training. */
function callerOf(context: RouteContext<unknown>) {
  const session = context.session!;
  if (session.trainingSessionId) throw new ApiError(403, 'TRAINING_NO_CARD_PAYMENT');
  return { establishmentId: session.establishmentId, registerId: tillOf(context), now: context.services.now() };
}

export function paymentState(payment: CardPaymentRow) {
  return {
    payment_intent_id: payment.id,
    status: payment.status,
    phase: payment.phase,
    amount_cents: payment.amount_cents,
    card_brand: payment.card_brand,
    card_last4: payment.card_last4,
    ...(payment.status === 'failed' ? { failure_message: payment.failure_code } : {}),
  };
}

const orphanOf = (payment: CardPaymentRow) => ({
  payment_intent_id: payment.id,
  amount_cents: payment.amount_cents,
  card_brand: payment.card_brand,
  card_last4: payment.card_last4,
  status: 'succeeded' as const,
  captured_at: payment.ended_at,
});

/**
 * The start's answer cut short when the script loses it (the payment runs on regardless): the
 * headers leave first, so a browser takes the failure as the answer's rather than sending the
 * request again on a fresh connection.
 */
const lostAnswer: Reply = {
  stream(response) {
    response.writeHead(201, { 'Content-Type': 'application/json', 'Content-Length': '64' });
    response.write('{"payment_intent_id":', () => response.destroy());
  },
};

/** Card payments on the shop's terminal: start, follow, cancel, the till's pending one, orphans and their refund. */
export const cardPaymentRoutes = [
  route({
    method: 'GET',
    path: '/caisse/payments/card/readers',
    access: 'session',
    permission: 'can_sell',
    handle(context) {
      const { establishmentId, registerId, now } = callerOf(context);
      return { body: readersOf(context.services.db, establishmentId, registerId, now) };
    },
  }),
  route({
    method: 'GET',
    path: '/caisse/payments/card/pending',
    access: 'session',
    permission: 'can_sell',
    handle(context) {
      const { establishmentId, registerId, now } = callerOf(context);
      const pending = pendingOf(context.services.db, establishmentId, registerId, 'sale', now);
      if (!pending) return { status: 204 };
      return { body: { payment_intent_id: pending.id, amount_cents: pending.amount_cents, phase: pending.phase } };
    },
  }),
  route({
    method: 'GET',
    path: '/caisse/payments/card/orphans',
    access: 'session',
    permission: 'can_sell',
    handle(context) {
      const { establishmentId } = callerOf(context);
      return { body: orphansOf(context.services.db, establishmentId).map(orphanOf) };
    },
  }),
  route({
    method: 'POST',
    path: '/caisse/payments/card',
    access: 'session',
    permission: 'can_sell',
    body: startBody,
    handle(context) {
      const { establishmentId, registerId, now } = callerOf(context);
      const { payment, loseAnswer } = startPayment(context.services.db, {
        establishmentId,
        registerId,
        ...(context.body.reader_id === undefined ? {} : { readerId: context.body.reader_id }),
        amountCents: context.body.amount_cents,
        purpose: 'sale',
        now,
      });
      return loseAnswer ? lostAnswer : { status: 201, body: { payment_intent_id: payment.id } };
    },
  }),
  route({
    method: 'GET',
    path: '/caisse/payments/card/:id',
    access: 'session',
    permission: 'can_sell',
    handle(context) {
      const { establishmentId, now } = callerOf(context);
      // A poll moves the scripted reader on, so it writes in its own transaction.
      const db = context.services.db;
      return { body: paymentState(db.transaction(() => pollPayment(db, establishmentId, context.params.id!, now))()) };
    },
  }),
  route({
    method: 'POST',
    path: '/caisse/payments/card/:id/cancel',
    access: 'session',
    permission: 'can_sell',
    handle(context) {
      const { establishmentId, registerId, now } = callerOf(context);
      cancelPayment(context.services.db, establishmentId, registerId, context.params.id!, now);
      return { status: 204 };
    },
  }),
  route({
    method: 'POST',
    path: '/caisse/payments/card/:id/refund',
    access: 'session',
    permission: 'can_sell',
    handle(context) {
      const { establishmentId, now } = callerOf(context);
      return { body: paymentState(refundPayment(context.services.db, establishmentId, context.params.id!, now)) };
    },
  }),
];
