// How much each way of giving money back can still take on a sale: the card payments of the
// shop's terminal, the card payments keyed on an external terminal, the app tenders, the gift
// cards and credit notes spent on it, and its trade-in. Read from the service's records alone.

import type { KeyedCardRefund, RestoreSource, TenderRefund, TradeInShareSource } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { isExpired, type StoredValueRow } from '../storedValue/stored-values.ts';
import { cardSourcesOfSale, type CardRefundSourceRow } from '../terminal/card-refunds.ts';
import type { Refunded, RefundSale } from './refund-state.ts';
import { currentSalePaymentsOf } from '../sales/payment-corrections.ts';

export interface RefundCapacities {
  cardSources: CardRefundSourceRow[];
  keyed: KeyedCardRefund;
  tenders: TenderRefund[];
  restores: (RestoreSource & { spent_cents: number })[];
  tradeInShare: TradeInShareSource | null;
}

/** What the sale's payments, as its sealed corrections left them, hold of a method, by scheme. */
function paidBy(db: Db, saleId: string, method: string): { payment_scheme: string | null; cents: number }[] {
  const byScheme = new Map<string | null, number>();
  for (const payment of currentSalePaymentsOf(db, saleId)) if (payment.method === method) byScheme.set(payment.payment_scheme, (byScheme.get(payment.payment_scheme) ?? 0) + payment.amount_cents);
  return [...byScheme].map(([payment_scheme, cents]) => ({ payment_scheme, cents }));
}

/** Why a spent instrument can no longer take its part back, or null when it can. */
function blockedReasonOf(card: StoredValueRow, today: string): string | null {
  if (card.state !== 'active') return card.state;
  return isExpired(card, today) ? 'expired' : null;
}

function restoreSourcesOf(db: Db, sale: RefundSale, refunded: Refunded, today: string): RefundCapacities['restores'] {
  const spent = db
    .prepare(
      `SELECT v.*, -sum(m.amount_cents) AS spent_cents FROM stored_value_movements m JOIN stored_values v ON v.id = m.stored_value_id
        WHERE m.sale_id = ? AND m.kind = 'spent' GROUP BY v.id ORDER BY min(m.id)`,
    )
    .all(sale.id) as (StoredValueRow & { spent_cents: number })[];
  return spent.map((card) => ({
    stored_value_id: card.id,
    kind: card.kind,
    code_last4: card.code_last4,
    spent_cents: card.spent_cents,
    restorable_cents: Math.max(card.spent_cents - (refunded.byInstrument.get(`stored_value:${card.id}`) ?? 0), 0),
    blocked_reason: blockedReasonOf(card, today),
  }));
}

function tradeInShareOf(db: Db, sale: RefundSale, refunded: Refunded): TradeInShareSource | null {
  const paid = paidBy(db, sale.id, 'trade_in').reduce((sum, row) => sum + row.cents, 0);
  if (paid === 0) return null;
  return { paid_cents: paid, sale_total_cents: sale.total_ttc_cents, shared_cents: refunded.byMethod.get('trade_in_return') ?? 0, refunded_cents: refunded.cents };
}

/**
 * What each way can take. `ownKey` is the key of the refund being made: what the card provider
 * already refunded under it belongs to this refund, not to an earlier one.
 */
export function refundCapacitiesOf(db: Db, sale: RefundSale, refunded: Refunded, today: string, ownKey: string | null = null): RefundCapacities {
  const keyedPaid = paidBy(db, sale.id, 'card').reduce((sum, row) => sum + row.cents, 0);
  const keyedRefunded = refunded.byMethod.get('card_manual') ?? 0;
  const tenders = paidBy(db, sale.id, 'app_payment').flatMap((row) =>
    row.payment_scheme
      ? [{ method: 'app_payment' as const, payment_scheme: row.payment_scheme, refundable_cents: Math.max(row.cents - (refunded.byInstrument.get(`app_payment:${row.payment_scheme}`) ?? 0), 0) }]
      : [],
  );
  return {
    cardSources: cardSourcesOfSale(db, sale.id, ownKey),
    keyed: { paid_cents: keyedPaid, refunded_cents: keyedRefunded, refundable_cents: Math.max(keyedPaid - keyedRefunded, 0) },
    tenders,
    restores: restoreSourcesOf(db, sale, refunded, today),
    tradeInShare: tradeInShareOf(db, sale, refunded),
  };
}
