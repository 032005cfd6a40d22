// Correcting how a refund gave the money back between cash and the external terminal: in place at
// the till whose open drawer paid it while no closure has counted it, else regularised by an owner.

import { refundCorrectionRequestSchema, refundRegularisationRequestSchema } from '@tarvo/caisse-core';
import { openSessionOf } from '../cash/sessions.ts';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { regularisationLandingOf, requireRegularisingOwner } from '../journal/seal-correction.ts';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { refundCapacitiesOf } from './capacities.ts';
import { legCorrectionRefusal, recordLegCorrection, refundedInApp, refundSealOf, withCurrentLegs, type MovableLeg } from './leg-corrections.ts';
import type { SealedLeg } from './legs.ts';
import { refundedOf, sealedRefundsOf, type RefundSale } from './refund-state.ts';

interface CorrectedRefund {
  entryId: string;
  terminalId: string;
  sessionId: string | null;
  sale: RefundSale;
  receiptNumber: string | null;
  /** Null when the sealed payload holds no legs this service can read. */
  legs: SealedLeg[] | null;
}

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function refundOf(db: Db, establishmentId: string, entryId: string): CorrectedRefund {
  const row = db
    .prepare(
      `SELECT e.id, e.terminal_id, e.cash_session_id, e.payload, r.sale_id FROM sale_refunds r JOIN journal_entries e ON e.id = r.journal_entry_id
        WHERE r.journal_entry_id = ? AND r.establishment_id = ?`,
    )
    .get(entryId, establishmentId) as { id: string; terminal_id: string; cash_session_id: string | null; payload: string; sale_id: string } | undefined;
  if (!row) throw new ApiError(404, 'REFUND_NOT_FOUND', entryId);
  const sale = db
    .prepare('SELECT id, establishment_id, terminal_id, receipt_number, customer_id, total_ttc_cents, journal_entry_id, created_at FROM sales WHERE id = ?')
    .get(row.sale_id) as RefundSale;
  const payload = JSON.parse(row.payload) as { refund_receipt_number?: string; settlement?: { legs?: unknown } };
  const legs = Array.isArray(payload.settlement?.legs) ? withCurrentLegs(db, row.id, { settlement: { legs: payload.settlement.legs as SealedLeg[] } }).settlement.legs : null;
  return { entryId: row.id, terminalId: row.terminal_id, sessionId: row.cash_session_id, sale, receiptNumber: payload.refund_receipt_number ?? null, legs };
}

/** What the external terminal may still hold of this refund: the keyed card paid, less what the sale's other refunds gave back on it. */
function keyedCapacityOf(db: Db, refund: CorrectedRefund, today: string): number {
  const refunded = refundedOf(sealedRefundsOf(db, refund.sale.id));
  const capacity = refundCapacitiesOf(db, refund.sale, refunded, today).keyed;
  const own = refund.legs!.filter((leg) => leg.method === 'card_manual').reduce((sum, leg) => sum + leg.amount_cents, 0);
  return capacity.paid_cents - (capacity.refunded_cents - own);
}

const todayOf = (context: RouteContext<unknown>) => dayIn(context.services.now(), shopTimeZone(context.services.db, shopOf(context)));

function refuse(db: Db, refund: CorrectedRefund, previous: readonly MovableLeg[], next: readonly MovableLeg[], today: string, codes: { unreadable: string; locked: string }): SealedLeg[] {
  if (!refund.legs) throw new ApiError(409, codes.unreadable);
  if (refundedInApp(refund.legs)) throw new ApiError(409, codes.locked);
  const refusal = legCorrectionRefusal(refund.legs, previous, next, keyedCapacityOf(db, refund, today));
  if (refusal) throw new ApiError(409, refusal);
  return refund.legs;
}

export const refundLegCorrectionRoutes = [
  route({
    method: 'POST',
    path: '/sale/refund/:refundEntryId/payments',
    access: 'session',
    permission: 'can_refund',
    idempotent: true,
    body: refundCorrectionRequestSchema,
    handle(context) {
      // Training hides the correction: its drawer is the twin's, and a refund's legs stay as it recorded them.
      if (context.session!.trainingSessionId) throw new ApiError(403, 'TRAINING_NO_CORRECTION');
      const { db } = context.services;
      const refund = refundOf(db, shopOf(context), context.params.refundEntryId!);
      const seal = refundSealOf(db, { entryId: refund.entryId, sessionId: refund.sessionId });
      if (!seal.sessionId) throw new ApiError(409, 'REFUND_CORRECTION_NO_SESSION');
      if (!seal.sessionOpen) throw new ApiError(409, 'REFUND_CORRECTION_SESSION_CLOSED');
      // The cash moves in the drawer that paid it: only its till corrects it.
      const open = context.register ? openSessionOf(db, shopOf(context), context.register.id) : undefined;
      if (open?.id !== seal.sessionId) throw new ApiError(409, 'REFUND_CORRECTION_OTHER_DRAWER');
      if (seal.closure) throw new ApiError(409, 'REFUND_CORRECTION_DAY_SEALED');
      const { previous, next, reason } = context.body;
      const current = refuse(db, refund, previous, next, todayOf(context), { unreadable: 'REFUND_CORRECTION_UNREADABLE', locked: 'REFUND_CORRECTION_METHOD_LOCKED' });
      const entry = recordLegCorrection(db, {
        establishmentId: shopOf(context),
        refund: { entryId: refund.entryId, terminalId: refund.terminalId, saleId: refund.sale.id, receiptNumber: refund.receiptNumber },
        current,
        next,
        reason: reason || null,
        operatorUserId: context.session!.userId,
        at: context.services.now(),
        landing: { kind: 'in_place', sessionId: open.id },
      });
      context.changed('session.changed');
      return { status: 201, body: { journal_entry_id: entry.id } };
    },
  }),
  route({
    method: 'POST',
    path: '/sale/refund/:refundEntryId/payment-regularisations',
    access: 'session',
    idempotent: true,
    body: refundRegularisationRequestSchema,
    handle(context) {
      const session = context.session!;
      requireRegularisingOwner(session);
      const { db } = context.services;
      const refund = refundOf(db, shopOf(context), context.params.refundEntryId!);
      const seal = refundSealOf(db, { entryId: refund.entryId, sessionId: refund.sessionId });
      const landing = regularisationLandingOf(seal);
      const { previous, next, reason, expected_tier: expectedTier } = context.body;
      if (expectedTier !== seal.landing) throw new ApiError(409, 'REGULARISATION_STALE');
      let current: SealedLeg[];
      try {
        current = refuse(db, refund, previous, next, todayOf(context), { unreadable: 'REGULARISATION_UNREADABLE', locked: 'INVALID_PAYMENT_REGULARISATION' });
      } catch (error) {
        // The owner started from legs that have changed since: the same refusal as a sale's.
        if (error instanceof ApiError && error.code === 'REFUND_CORRECTION_STALE') throw new ApiError(409, 'REGULARISATION_STALE');
        throw error;
      }
      const entry = recordLegCorrection(db, {
        establishmentId: shopOf(context),
        refund: { entryId: refund.entryId, terminalId: refund.terminalId, saleId: refund.sale.id, receiptNumber: refund.receiptNumber },
        current,
        next,
        reason,
        operatorUserId: session.userId,
        at: context.services.now(),
        landing,
      });
      context.changed('session.changed');
      return { status: 201, body: { journal_entry_id: entry.id, entry_closure: seal.closure } };
    },
  }),
];
