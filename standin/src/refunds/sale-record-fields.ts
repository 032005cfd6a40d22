// What the sale record says of its refunds: each line's returned units, the restock still to do,
// and what each way of giving money back can still take (the refund form offers its modes by it).

import type { Db } from '../db/database.ts';
import { dayIn, shopTimeZone } from '../priceRules/shop-clock.ts';
import { refundCapacitiesOf } from './capacities.ts';
import { refundedOf, sealedRefundsOf, soldLinesOf, type RefundSale } from './refund-state.ts';
import { restockStateOf } from './restock.ts';

const countedLines = (db: Db, saleId: string) =>
  (
    db
      .prepare(
        `SELECT count(*) AS n FROM sale_lines l JOIN products p ON p.id = l.product_id LEFT JOIN product_variants v ON v.id = l.variant_id
          WHERE l.sale_id = ? AND l.stored_value = 0 AND coalesce(v.stock_qty, p.stock_qty) IS NOT NULL`,
      )
      .get(saleId) as { n: number }
  ).n;

/** The record's refund fields; `lines` are the record's lines in the sale's order, given their ids and returned units. */
export function saleRefundFieldsOf(db: Db, sale: RefundSale, lines: readonly unknown[], now: Date) {
  const sold = soldLinesOf(db, sale.id);
  const refunds = sealedRefundsOf(db, sale.id);
  const refunded = refundedOf(refunds);
  const capacities = refundCapacitiesOf(db, sale, refunded, dayIn(now, shopTimeZone(db, sale.establishment_id)));
  const restocks = refunds.map((refund) => ({ refund, state: restockStateOf(db, refund) }));
  return {
    lines: lines.map((line, index) => ({ ...(line as Record<string, unknown>), sale_line_id: sold[index]!.id, returned_quantity: refunded.lines.get(sold[index]!.id) ?? 0 })),
    restock: {
      applies: countedLines(db, sale.id) > 0,
      pending: restocks.filter(({ state }) => state.pendingUnits > 0).map(({ refund, state }) => ({ refund_entry_id: refund.entryId, units: state.pendingUnits })),
      refunded_units: restocks.reduce((sum, { state }) => sum + state.refundedUnits, 0),
    },
    card_refund: { sources: capacities.cardSources.filter((source) => source.refundable_cents > 0) },
    keyed_card_refund: capacities.keyed,
    tender_refunds: capacities.tenders,
    restore_sources: capacities.restores.map(({ spent_cents: _spent, ...source }) => source),
    trade_in_share_source: capacities.tradeInShare,
  };
}
