// A refund's legs after the fact: how the money went back as the latest sealed correction of them
// says, where such a correction lands, and the one writer of those corrections. Only the cash and
// external-terminal legs move; restores, card, credit-note and app legs stay as they were.

import { correctionLanding, type CorrectionLanding, type MovableRefundMethod } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import type { SealedEntry } from '../journal/chain.ts';
import { sealCorrection, type CountingClosure, type SealedCorrectionLanding } from '../journal/seal-correction.ts';
import type { SealedLeg } from './legs.ts';

const LEG_CORRECTION_KINDS = "('refund_payment_breakdown', 'settlement_regularisation')";

export interface MovableLeg {
  method: MovableRefundMethod;
  amount_cents: number;
}

/** The legs of the latest sealed correction of a refund, when it has one. */
function correctedLegsOf(db: Db, refundEntryId: string): SealedLeg[] | null {
  const row = db
    .prepare(
      `SELECT payload FROM journal_entries WHERE entry_type = 'correction' AND json_extract(payload, '$.target') = 'refund'
         AND json_extract(payload, '$.refund_entry_id') = ? AND json_extract(payload, '$.correction_kind') IN ${LEG_CORRECTION_KINDS}
       ORDER BY occurred_at DESC, id DESC LIMIT 1`,
    )
    .get(refundEntryId) as { payload: string } | undefined;
  return row ? (JSON.parse(row.payload) as { legs: SealedLeg[] }).legs : null;
}

/** A refund's payload with its legs as they stand: what capacities and later corrections start from. */
export function withCurrentLegs<T extends { settlement: { legs: SealedLeg[] } }>(db: Db, refundEntryId: string, payload: T): T {
  const legs = correctedLegsOf(db, refundEntryId);
  return legs ? { ...payload, settlement: { ...payload.settlement, legs } } : payload;
}

const isMovable = (leg: SealedLeg): leg is Extract<SealedLeg, { method: MovableRefundMethod }> => leg.method === 'cash' || leg.method === 'card_manual';

export const movableLegsOf = (legs: readonly SealedLeg[]): MovableLeg[] => legs.filter(isMovable).map((leg) => ({ method: leg.method, amount_cents: leg.amount_cents }));

/** Money given back in an app was settled there: such a refund is not corrected. */
export const refundedInApp = (legs: readonly SealedLeg[]): boolean => legs.some((leg) => leg.method === 'tender_manual');

export interface RefundSeal {
  sessionId: string | null;
  sessionOpen: boolean;
  closure: CountingClosure;
  landing: CorrectionLanding;
}

/** The refund's drawer (none when no drawer was open) and the closure that counted it, if any. */
export function refundSealOf(db: Db, refund: { entryId: string; sessionId: string | null }): RefundSeal {
  const session = refund.sessionId ? (db.prepare('SELECT status FROM cash_sessions WHERE id = ?').get(refund.sessionId) as { status: string } | undefined) : undefined;
  const closure = db
    .prepare(`SELECT c.closure_number FROM fiscal_closure_entries m JOIN fiscal_closures c ON c.id = m.closure_id WHERE m.journal_entry_id = ?`)
    .get(refund.entryId) as { closure_number: number } | undefined;
  const sessionOpen = session?.status === 'open';
  return {
    sessionId: session ? refund.sessionId : null,
    sessionOpen,
    closure: closure ? { period_type: 'daily', closure_number: closure.closure_number } : null,
    landing: correctionLanding({ open: sessionOpen, daySealed: closure !== undefined }),
  };
}

const sameLegs = (a: readonly MovableLeg[], b: readonly MovableLeg[]) => {
  const key = (legs: readonly MovableLeg[]) => legs.map((leg) => `${leg.method}|${leg.amount_cents}`).sort().join('\n');
  return key(a) === key(b);
};
const total = (legs: readonly MovableLeg[]) => legs.reduce((sum, leg) => sum + leg.amount_cents, 0);

/**
 * Why a correction of the movable legs is refused, or null: it starts from the legs as they are,
 * keeps their total, changes something, and keeps the external terminal within what it took.
 */
export function legCorrectionRefusal(current: readonly SealedLeg[], previous: readonly MovableLeg[], next: readonly MovableLeg[], keyedCapacityCents: number): string | null {
  const movable = movableLegsOf(current);
  if (!sameLegs(previous, movable)) return 'REFUND_CORRECTION_STALE';
  if (total(next) !== total(movable)) return 'REFUND_CORRECTION_TOTAL_CHANGED';
  if (sameLegs(next, movable)) return 'REFUND_CORRECTION_UNCHANGED';
  const keyed = next.find((leg) => leg.method === 'card_manual')?.amount_cents ?? 0;
  return keyed > keyedCapacityCents ? 'REFUND_CORRECTION_ABOVE_CARD_CAPACITY' : null;
}

/** The payment methods the day's figures name the movable legs by. */
const PAYMENT_METHOD: Record<MovableRefundMethod, string> = { cash: 'cash', card_manual: 'card' };

export interface LegCorrectionWrite {
  establishmentId: string;
  refund: { entryId: string; terminalId: string; saleId: string; receiptNumber: string | null };
  current: readonly SealedLeg[];
  next: readonly MovableLeg[];
  reason: string | null;
  operatorUserId: string;
  at: Date;
  landing: SealedCorrectionLanding;
}

/**
 * Seals one correction of a refund's legs: the legs before and after and what moved by payment
 * method, signed as refund payments are (money going out is negative), so closings add it up.
 */
export function recordLegCorrection(db: Db, write: LegCorrectionWrite): SealedEntry {
  const legs: SealedLeg[] = [...write.current.filter((leg) => !isMovable(leg)), ...write.next.map((leg) => ({ method: leg.method, amount_cents: leg.amount_cents }))];
  const moved = new Map<string, number>();
  for (const leg of movableLegsOf(write.current)) moved.set(PAYMENT_METHOD[leg.method], (moved.get(PAYMENT_METHOD[leg.method]) ?? 0) + leg.amount_cents);
  for (const leg of write.next) moved.set(PAYMENT_METHOD[leg.method], (moved.get(PAYMENT_METHOD[leg.method]) ?? 0) - leg.amount_cents);
  return sealCorrection(db, {
    establishmentId: write.establishmentId,
    terminalId: write.refund.terminalId,
    saleId: write.refund.saleId,
    operatorUserId: write.operatorUserId,
    at: write.at,
    landing: write.landing,
    inPlaceKind: 'refund_payment_breakdown',
    closureField: 'entry_closure',
    payload: {
      target: 'refund',
      refund_entry_id: write.refund.entryId,
      origin_sale_id: write.refund.saleId,
      refund_receipt_number: write.refund.receiptNumber,
      previous_legs: write.current,
      legs,
      settlements: [...moved].filter(([, amount]) => amount !== 0).map(([method, amount_cents]) => ({ method, amount_cents })),
      scheme_breakdown: {},
      reason: write.reason,
    },
  });
}

/** What a listed refund entry says of where a correction of it lands: its drawer's state and the closure that counted it. */
export function refundEntryCorrectionFieldsOf(db: Db, entry: { id: string; entry_type: string; cash_session_id: string | null }) {
  if (entry.entry_type !== 'refund') return {};
  const seal = refundSealOf(db, { entryId: entry.id, sessionId: entry.cash_session_id });
  return { act_session_status: seal.sessionOpen ? ('open' as const) : ('closed' as const), entry_closure: seal.closure };
}
