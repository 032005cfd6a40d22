// Refunds on the card of a sale's terminal payments, as the card provider keeps them: each refund
// is known by its payment and the key the service sends, so asking again with the same key gives
// the outcome of the first ask, whatever became of the refund it was for. Tests script outcomes.

import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';

export const CARD_REFUND_OUTCOMES = ['succeed', 'decline', 'lose_answer'] as const;
export type CardRefundScript = { outcome: (typeof CARD_REFUND_OUTCOMES)[number]; failureCode: string | null };

/** What the provider answered; `unknown` is an answer that never arrived (the refund was made). */
export type CardRefundOutcome = { status: 'succeeded' } | { status: 'declined'; failureCode: string } | { status: 'unknown' };

export interface CardRefundSourceRow {
  pi_row_id: string;
  refundable_cents: number;
  created_at: string;
  brand: string | null;
  last4: string | null;
}

export function queueCardRefundScripts(db: Db, establishmentId: string, scripts: readonly CardRefundScript[]): void {
  const insert = db.prepare('INSERT INTO card_refund_scripts (establishment_id, outcome, failure_code) VALUES (?, ?, ?)');
  for (const script of scripts) insert.run(establishmentId, script.outcome, script.failureCode);
}

function nextScript(db: Db, establishmentId: string): CardRefundScript {
  const row = db.prepare('SELECT id, outcome, failure_code FROM card_refund_scripts WHERE establishment_id = ? ORDER BY id LIMIT 1').get(establishmentId) as
    | { id: number; outcome: CardRefundScript['outcome']; failure_code: string | null }
    | undefined;
  if (!row) return { outcome: 'succeed', failureCode: null };
  db.prepare('DELETE FROM card_refund_scripts WHERE id = ?').run(row.id);
  return { outcome: row.outcome, failureCode: row.failure_code };
}

/**
 * The card payments of a sale taken on the shop's terminal, each with what the card can still take
 * back: what the provider refunded on it, under any key but `ownKey` (the refund being made, whose
 * earlier attempts are its own), is no longer there.
 */
export function cardSourcesOfSale(db: Db, saleId: string, ownKey: string | null): CardRefundSourceRow[] {
  return db
    .prepare(
      `SELECT p.id AS pi_row_id, p.amount_cents - coalesce((SELECT sum(r.amount_cents) FROM card_refunds r
                WHERE r.card_payment_id = p.id AND r.status = 'succeeded' AND r.refund_key IS NOT ?), 0) AS refundable_cents,
              p.created_at, p.card_brand AS brand, p.card_last4 AS last4
         FROM card_payments p WHERE p.sale_id = ? AND p.status = 'succeeded' ORDER BY p.created_at, p.id`,
    )
    .all(ownKey, saleId) as CardRefundSourceRow[];
}

/** Asks the provider to give `amountCents` of a payment back to its card, under the refund's key. */
export function refundOnCard(db: Db, ask: { establishmentId: string; paymentId: string; key: string; amountCents: number; now: Date }): CardRefundOutcome {
  const earlier = db.prepare('SELECT amount_cents, status, failure_code FROM card_refunds WHERE card_payment_id = ? AND refund_key = ?').get(ask.paymentId, ask.key) as
    | { amount_cents: number; status: 'succeeded' | 'declined'; failure_code: string | null }
    | undefined;
  if (earlier) {
    if (earlier.amount_cents !== ask.amountCents) throw new ApiError(422, 'CARD_REFUND_KEY_REUSED', `${ask.amountCents} asked for ${earlier.amount_cents}`);
    return earlier.status === 'succeeded' ? { status: 'succeeded' } : { status: 'declined', failureCode: earlier.failure_code ?? 'CARD_DECLINED' };
  }
  const script = nextScript(db, ask.establishmentId);
  const declined = script.outcome === 'decline';
  const failureCode = declined ? (script.failureCode ?? 'CARD_DECLINED') : null;
  db.prepare(
    'INSERT INTO card_refunds (id, establishment_id, card_payment_id, refund_key, amount_cents, status, failure_code, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
  ).run(orderedId(), ask.establishmentId, ask.paymentId, ask.key, ask.amountCents, declined ? 'declined' : 'succeeded', failureCode, ask.now.toISOString());
  if (declined) return { status: 'declined', failureCode: failureCode! };
  return script.outcome === 'lose_answer' ? { status: 'unknown' } : { status: 'succeeded' };
}
