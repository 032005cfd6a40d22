import type { ExpectedCash } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';

function paidBy(db: Db, sessionId: string, method: string): number {
  const { total } = db
    .prepare(
      `SELECT coalesce(sum(p.amount_cents), 0) AS total FROM sale_payments p JOIN sales s ON s.id = p.sale_id
       WHERE s.cash_session_id = ? AND p.method = ?`,
    )
    .get(sessionId, method) as { total: number };
  return total;
}

/** What the drawer should hold, term by term, from the session's own recorded sales. */
export function expectedCashOf(db: Db, session: { id: string; opening_float_cents: number }): ExpectedCash {
  // A cash line's amount is what stays in the drawer (change already given back), and the
  // rounding line is bookkeeping, not coins: only `cash` amounts count.
  const cashSales = paidBy(db, session.id, 'cash');
  // The external terminal's total covers the card payments keyed in by hand; integrated
  // terminal payments are settled by their own provider.
  const cardSales = paidBy(db, session.id, 'card');
  // Refunds, cash movements and online card payments have no records in this service yet.
  const cashRefunds = 0;
  const cashIn = 0;
  const cashOut = 0;
  const bankDeposits = 0;
  const cardTarvo = 0;
  const cardRefunds = 0;
  return {
    expected_cash_cents: session.opening_float_cents + cashSales - cashRefunds + cashIn - cashOut - bankDeposits,
    opening_float_cents: session.opening_float_cents,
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
