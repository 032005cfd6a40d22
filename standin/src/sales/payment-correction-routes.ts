// Correcting how a recorded sale was paid: in place while its drawer is open at this till and no
// closure has counted it, else regularised by an owner in today's journal.

import { checkPaymentCorrection, diffPaymentCorrection, paymentCorrectionRequestSchema, paymentRegularisationRequestSchema, type NewPaymentLine } from '@tarvo/caisse-core';
import { followCorrectedCheques, refuseDepositedCheques } from '../cash/cheque-corrections.ts';
import { openSessionOf } from '../cash/sessions.ts';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { regularisationLandingOf, requireRegularisingOwner } from '../journal/seal-correction.ts';
import { refundedOf, sealedRefundsOf } from '../refunds/refund-state.ts';
import { currentSalePaymentsOf, recordPaymentCorrection, saleSealOf, type CurrentPayment } from './payment-corrections.ts';

interface CorrectedSale {
  id: string;
  receipt_number: string;
  terminal_id: string;
  cash_session_id: string;
  created_at: string;
}

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function saleOf(db: Db, establishmentId: string, saleId: string): CorrectedSale {
  const sale = db.prepare('SELECT id, receipt_number, terminal_id, cash_session_id, created_at FROM sales WHERE id = ? AND establishment_id = ?').get(saleId, establishmentId) as
    | CorrectedSale
    | undefined;
  if (!sale) throw new ApiError(404, 'SALE_NOT_FOUND');
  return sale;
}

/** Where the payment check fails, the code the service answers with. */
function refuseByRule(current: readonly CurrentPayment[], wanted: readonly NewPaymentLine[]): void {
  const refusal = checkPaymentCorrection(current, wanted);
  if (refusal) throw new ApiError(409, refusal);
}

const keyOf = (line: NewPaymentLine) => `${line.method}|${line.payment_scheme ?? ''}|${line.amount_cents}`;
const sameLines = (a: readonly NewPaymentLine[], b: readonly NewPaymentLine[]) => a.length === b.length && [...a.map(keyOf)].sort().join('\n') === [...b.map(keyOf)].sort().join('\n');

/**
 * Cheques follow their own record from the drawer to the bank: one in hand is handed back or
 * deposited, never rewritten, and a new one cannot appear after the fact.
 */
function refuseCheques(db: Db, establishmentId: string, current: readonly CurrentPayment[], wanted: readonly NewPaymentLine[]): void {
  const { reverse, insert } = diffPaymentCorrection(current, wanted);
  if (refuseDepositedCheques(db, establishmentId, current, reverse).length > 0 || insert.some((line) => line.method === 'check')) throw new ApiError(409, 'REGULARISATION_CHEQUE_IN_HAND');
}

/** Money already given back on the external terminal or in an app stays paid by that method, at least. */
function refuseBelowRefunded(db: Db, saleId: string, wanted: readonly NewPaymentLine[]): void {
  const refunded = refundedOf(sealedRefundsOf(db, saleId));
  const paidBy = (method: string, scheme: string | null = null) =>
    wanted.filter((line) => line.method === method && (scheme === null || line.payment_scheme === scheme)).reduce((sum, line) => sum + line.amount_cents, 0);
  if (paidBy('card') < (refunded.byMethod.get('card_manual') ?? 0)) throw new ApiError(409, 'PAYMENT_CORRECTION_BELOW_CARD_REFUNDED');
  for (const [instrument, cents] of refunded.byInstrument) {
    if (instrument.startsWith('app_payment:') && paidBy('app_payment', instrument.slice('app_payment:'.length)) < cents) throw new ApiError(409, 'PAYMENT_CORRECTION_BELOW_TENDER_REFUNDED');
  }
}

export const paymentCorrectionRoutes = [
  route({
    method: 'POST',
    path: '/sales/:id/payments',
    access: 'session',
    permission: 'can_refund',
    idempotent: true,
    body: paymentCorrectionRequestSchema,
    handle(context) {
      const { db } = context.services;
      const sale = saleOf(db, shopOf(context), context.params.id!);
      // The drawer that took the money is the one corrected: only its till, while it is open.
      const open = context.register ? openSessionOf(db, shopOf(context), context.register.id) : undefined;
      if (open?.id !== sale.cash_session_id) throw new ApiError(409, 'PAYMENT_CORRECTION_SESSION_CLOSED');
      if (saleSealOf(db, sale).closure) throw new ApiError(409, 'PAYMENT_CORRECTION_DAY_SEALED');
      const current = currentSalePaymentsOf(db, sale.id);
      refuseByRule(current, context.body.payments);
      refuseBelowRefunded(db, sale.id, context.body.payments);
      refuseDepositedCheques(db, shopOf(context), current, diffPaymentCorrection(current, context.body.payments).reverse);
      const entry = db.transaction(() => {
        const sealed = recordPaymentCorrection(db, {
          establishmentId: shopOf(context),
          sale,
          current,
          wanted: context.body.payments,
          reason: context.body.reason || null,
          operatorUserId: context.session!.userId,
          at: context.services.now(),
          landing: { kind: 'in_place', sessionId: open.id },
        });
        followCorrectedCheques(db, { establishmentId: shopOf(context), sale, previous: current, next: currentSalePaymentsOf(db, sale.id), entryId: sealed.id });
        return sealed;
      })();
      context.changed('session.changed');
      return { status: 201, body: { journal_entry_id: entry.id, payments: currentSalePaymentsOf(db, sale.id) } };
    },
  }),
  route({
    method: 'POST',
    path: '/sale/:id/payment-regularisations',
    access: 'session',
    idempotent: true,
    body: paymentRegularisationRequestSchema,
    handle(context) {
      const session = context.session!;
      requireRegularisingOwner(session);
      const { db } = context.services;
      const sale = saleOf(db, shopOf(context), context.params.id!);
      const seal = saleSealOf(db, sale);
      const landing = regularisationLandingOf(seal);
      const current = currentSalePaymentsOf(db, sale.id);
      const { previous, next, reason, expected_tier: expectedTier } = context.body;
      // It starts from what the owner saw: payments corrected since, or a drawer closed or a day
      // sealed since, make the till read the sale again.
      if (!sameLines(previous, current) || expectedTier !== seal.landing) throw new ApiError(409, 'REGULARISATION_STALE');
      refuseByRule(current, next);
      refuseBelowRefunded(db, sale.id, next);
      refuseCheques(db, shopOf(context), current, next);
      const entry = recordPaymentCorrection(db, {
        establishmentId: shopOf(context),
        sale,
        current,
        wanted: next,
        reason,
        operatorUserId: session.userId,
        at: context.services.now(),
        landing,
      });
      context.changed('session.changed');
      return { status: 201, body: { journal_entry_id: entry.id, payments: currentSalePaymentsOf(db, sale.id), sale_closure: seal.closure } };
    },
  }),
];
