// A sale's payments after the fact: what they are now (the sale's own lines, or those of the
// latest sealed correction of them), where a correction lands, and the one writer of the sealed
// entries that correct them. Every reader here reads sealed entries only.

import { correctionLanding, diffPaymentCorrection, type CorrectionLanding, type NewPaymentLine } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import type { SealedEntry } from '../journal/chain.ts';
import { markSaleInvoiceOutdated } from '../invoices/sale-fields.ts';
import { sealCorrection, type CountingClosure, type SealedCorrectionLanding } from '../journal/seal-correction.ts';

export interface CurrentPayment {
  id: string;
  method: string;
  payment_scheme: string | null;
  amount_cents: number;
  received_cents: number | null;
  cheque_number: string | null;
}

/** What a correction of a sale's payments seals besides the lists: the signed change by method and by scheme. */
interface SettlementChange {
  settlements: { method: string; amount_cents: number }[];
  scheme_breakdown: Record<string, number>;
}

const PAYMENT_KINDS = "('payment_breakdown', 'settlement_regularisation')";

function latestCorrectionOf(db: Db, saleId: string): { payments: CurrentPayment[] } | undefined {
  const row = db
    .prepare(
      `SELECT payload FROM journal_entries WHERE sale_id = ? AND entry_type = 'correction'
         AND json_extract(payload, '$.correction_kind') IN ${PAYMENT_KINDS} AND json_extract(payload, '$.target') = 'sale'
       ORDER BY occurred_at DESC, id DESC LIMIT 1`,
    )
    .get(saleId) as { payload: string } | undefined;
  return row ? (JSON.parse(row.payload) as { payments: CurrentPayment[] }) : undefined;
}

/** The sale's payments as they stand: those of its latest sealed correction, else its own. */
export function currentSalePaymentsOf(db: Db, saleId: string): CurrentPayment[] {
  const corrected = latestCorrectionOf(db, saleId);
  if (corrected) return corrected.payments;
  return db
    .prepare('SELECT id, method, payment_scheme, amount_cents, received_cents, cheque_number FROM sale_payments WHERE sale_id = ? ORDER BY position')
    .all(saleId) as CurrentPayment[];
}

export interface SaleSeal {
  sessionId: string;
  sessionOpen: boolean;
  /** The daily closure that covers the sale's entry, once one does. */
  closure: CountingClosure;
  landing: CorrectionLanding;
}

/** Whether the sale's session is still open and which closure, if any, counted its entry. */
export function saleSealOf(db: Db, sale: { id: string; cash_session_id: string }): SaleSeal {
  const session = db.prepare('SELECT status FROM cash_sessions WHERE id = ?').get(sale.cash_session_id) as { status: string } | undefined;
  const closure = db
    .prepare(
      `SELECT c.closure_number FROM sales s JOIN fiscal_closure_entries m ON m.journal_entry_id = s.journal_entry_id
         JOIN fiscal_closures c ON c.id = m.closure_id WHERE s.id = ?`,
    )
    .get(sale.id) as { closure_number: number } | undefined;
  const sessionOpen = session?.status === 'open';
  return {
    sessionId: sale.cash_session_id,
    sessionOpen,
    closure: closure ? { period_type: 'daily', closure_number: closure.closure_number } : null,
    landing: correctionLanding({ open: sessionOpen, daySealed: closure !== undefined }),
  };
}

function settlementChangeOf(previous: readonly CurrentPayment[], next: readonly CurrentPayment[]): SettlementChange {
  const byMethod = new Map<string, number>();
  const bySchemeKey = new Map<string, number>();
  const add = (line: CurrentPayment, sign: 1 | -1) => {
    byMethod.set(line.method, (byMethod.get(line.method) ?? 0) + sign * line.amount_cents);
    if (line.payment_scheme) bySchemeKey.set(`${line.method}:${line.payment_scheme}`, (bySchemeKey.get(`${line.method}:${line.payment_scheme}`) ?? 0) + sign * line.amount_cents);
  };
  previous.forEach((line) => add(line, -1));
  next.forEach((line) => add(line, 1));
  const moved = <K>(map: Map<K, number>) => [...map].filter(([, amount]) => amount !== 0);
  return {
    settlements: moved(byMethod).map(([method, amount_cents]) => ({ method, amount_cents })),
    scheme_breakdown: Object.fromEntries(moved(bySchemeKey)),
  };
}

/** The new list: the old lines kept as they were (with their ids), then each inserted line under an id of its own. */
function nextPaymentsOf(current: readonly CurrentPayment[], wanted: readonly NewPaymentLine[]): { next: CurrentPayment[]; reversed: string[] } {
  const { reverse, insert } = diffPaymentCorrection(current, wanted);
  const kept = current.filter((line) => !reverse.includes(line.id));
  const inserted = insert.map((line) => ({ id: orderedId(), method: line.method, payment_scheme: line.payment_scheme ?? null, amount_cents: line.amount_cents, received_cents: null, cheque_number: null }));
  return { next: [...kept, ...inserted], reversed: [...reverse] };
}

export interface PaymentCorrectionWrite {
  establishmentId: string;
  sale: { id: string; receipt_number: string; terminal_id: string };
  current: readonly CurrentPayment[];
  wanted: readonly NewPaymentLine[];
  reason: string | null;
  operatorUserId: string;
  at: Date;
  landing: SealedCorrectionLanding;
}

/**
 * Seals one correction of a sale's payments, in its own transaction: the lists before and after,
 * what moved by method and scheme (what closings, expected cash and statistics add up) and why.
 * The sale rows stay as the sale sealed them.
 */
export function recordPaymentCorrection(db: Db, write: PaymentCorrectionWrite): SealedEntry {
  const { next, reversed } = nextPaymentsOf(write.current, write.wanted);
  // The sale's invoice names the payments as they were: it is marked outdated in the same commit.
  return db.transaction(() => {
    const entry = sealCorrection(db, {
      establishmentId: write.establishmentId,
      terminalId: write.sale.terminal_id,
      saleId: write.sale.id,
      operatorUserId: write.operatorUserId,
      at: write.at,
      landing: write.landing,
      inPlaceKind: 'payment_breakdown',
      closureField: 'sale_closure',
      payload: {
        target: 'sale',
        sale_id: write.sale.id,
        receipt_number: write.sale.receipt_number,
        previous_payments: write.current,
        payments: next,
        reversed_payment_ids: reversed,
        ...settlementChangeOf(write.current, next),
        reason: write.reason,
      },
    });
    markSaleInvoiceOutdated(db, { id: write.sale.id, establishment_id: write.establishmentId }, ['payments']);
    return entry;
  })();
}

const SETTLEMENT_KINDS = "('payment_breakdown', 'refund_payment_breakdown', 'settlement_regularisation')";

/**
 * What the sealed corrections of a session's sales (or of its refunds) moved for one method, signed
 * as the payments they correct: the drawer's, or its keyed card total.
 */
export function correctedInSession(db: Db, sessionId: string, method: string, target: 'sale' | 'refund'): number {
  const { total } = db
    .prepare(
      `SELECT coalesce(sum(json_extract(moved.value, '$.amount_cents')), 0) AS total
         FROM journal_entries e, json_each(e.payload, '$.settlements') moved
        WHERE e.cash_session_id = ? AND e.entry_type = 'correction' AND json_extract(e.payload, '$.correction_kind') IN ${SETTLEMENT_KINDS}
          AND json_extract(e.payload, '$.target') = ? AND json_extract(moved.value, '$.method') = ?`,
    )
    .get(sessionId, target, method) as { total: number };
  return total;
}

/** The settlement changes sealed by the corrections among some entries, for a closing to add to its sales. */
export function settlementChangesOf(entries: readonly SealedEntry[]): SettlementChange[] {
  return entries
    .filter((entry) => entry.entry_type === 'correction')
    .map((entry) => JSON.parse(entry.payload) as { correction_kind?: string } & Partial<SettlementChange>)
    .filter((payload) => ['payment_breakdown', 'refund_payment_breakdown', 'settlement_regularisation'].includes(payload.correction_kind ?? '') && payload.settlements)
    .map((payload) => ({ settlements: payload.settlements!, scheme_breakdown: payload.scheme_breakdown ?? {} }));
}
