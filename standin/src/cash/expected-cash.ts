import type { ExpectedCash } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { correctedInSession } from '../sales/payment-corrections.ts';

/**
 * What the session's sealed sale entries say was paid by a method: the journal, not the sale rows,
 * so that a closing counts only what was sealed.
 */
function paidBy(db: Db, sessionId: string, method: string): number {
  const { total } = db.prepare(`SELECT coalesce(sum(json_extract(paid.value, '$.amount_cents')), 0) AS total
       FROM journal_entries e, json_each(e.payload, '$.payments_by_method') paid
      WHERE e.cash_session_id = ? AND e.entry_type = 'sale' AND json_extract(paid.value, '$.method') = ?`,
  ).get(sessionId, method) as { total: number };
  return total;
}

/** What the session's sealed refunds gave back by a method, as a positive amount. */
function refundedBy(db: Db, sessionId: string, method: string): number {
  const { total } = db.prepare(`SELECT coalesce(-sum(json_extract(paid.value, '$.amount_cents')), 0) AS total
       FROM journal_entries e, json_each(e.payload, '$.payments_by_method') paid
      WHERE e.cash_session_id = ? AND e.entry_type = 'refund' AND json_extract(paid.value, '$.method') = ?`,
  ).get(sessionId, method) as { total: number };
  return total;
}

/**
 * The session's sealed cash movements of one direction, net of their cancellations: a cancelling
 * entry carries the amount it takes back.
 */
function movedBy(db: Db, sessionId: string, direction: string): number {
  const { total } = db.prepare(`SELECT coalesce(sum(CASE WHEN json_extract(payload, '$.reverses_movement_id') IS NULL THEN 1 ELSE -1 END
         * json_extract(payload, '$.amount_cents')), 0) AS total
       FROM journal_entries WHERE cash_session_id = ? AND entry_type = 'cash_movement' AND json_extract(payload, '$.direction') = ?`,
  ).get(sessionId, direction) as { total: number };
  return total;
}

/** The float the session opened with as sealed, or as a sealed correction set it since. */
function openingFloatOf(db: Db, sessionId: string): number {
  const row = db.prepare(`SELECT json_extract(payload, '$.opening_float_cents') AS cents FROM journal_entries
      WHERE cash_session_id = ? AND (entry_type = 'session_open' OR (entry_type = 'correction' AND json_extract(payload, '$.correction_kind') = 'opening_float'))
      ORDER BY sequence_number DESC LIMIT 1`,
  ).get(sessionId) as { cents: number } | undefined;
  return row?.cents ?? 0;
}

/** What the drawer should hold, term by term, from the session's own sealed entries. */
export function expectedCashOf(db: Db, session: { id: string }): ExpectedCash {
  const openingFloat = openingFloatOf(db, session.id);
  // A cash line's amount is what stays in the drawer (change already given back), and the
  // rounding line is bookkeeping, not coins: only `cash` amounts count.
  const cashSales = paidBy(db, session.id, 'cash') + correctedInSession(db, session.id, 'cash', 'sale');
  // The external terminal's total covers the card payments keyed in by hand; integrated
  // terminal payments are settled by their own provider.
  const cardSales = paidBy(db, session.id, 'card') + correctedInSession(db, session.id, 'card', 'sale');
  const cashIn = movedBy(db, session.id, 'in');
  const cashOut = movedBy(db, session.id, 'out');
  const bankDeposits = movedBy(db, session.id, 'bank_deposit');
  // Cash legs of refunds left the drawer; the external terminal gave back what was keyed on it.
  // A correction of a refund's legs is signed as the refund's payments: less given back is positive.
  const cashRefunds = refundedBy(db, session.id, 'cash') - correctedInSession(db, session.id, 'cash', 'refund');
  const cardRefunds = refundedBy(db, session.id, 'card') - correctedInSession(db, session.id, 'card', 'refund');
  // Online card payments have no records in this service yet.
  const cardTarvo = 0;
  return {
    expected_cash_cents: openingFloat + cashSales - cashRefunds + cashIn - cashOut - bankDeposits,
    opening_float_cents: openingFloat,
    cash_sales_cents: cashSales,
    cash_refunds_cents: cashRefunds,
    cash_in_cents: cashIn,
    cash_out_cents: cashOut,
    bank_deposits_cents: bankDeposits,
    card_expected_cents: cardSales + cardTarvo - cardRefunds,
    card_sales_cents: cardSales,
    card_tarvo_cents: cardTarvo,
    card_refunds_cents: cardRefunds,
  };
}
