// What a sale can still give back, read from the service's own records: the sale's rows, its sealed
// entry, and the sealed entries of the refunds already made of it (never what a till says).

import { refundLineShare, type CurrencyCode } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import type { SealedLeg } from './legs.ts';

export interface RefundSale {
  id: string;
  establishment_id: string;
  terminal_id: string;
  receipt_number: string;
  customer_id: string | null;
  total_ttc_cents: number;
  journal_entry_id: string;
  created_at: string;
}

export interface SoldLine {
  id: string;
  position: number;
  product_id: string;
  variant_id: string | null;
  product_name: string;
  variant_label: string | null;
  custom_label: string | null;
  quantity: number;
  vat_rate: number;
  line_ttc_cents: number;
  eco_part_ttc_cents: number;
  sale_pack_id: string | null;
  stored_value: number;
}

export interface SoldPack {
  id: string;
  name: string;
  quantity: number;
  total_ttc_cents: number;
}

/** What a refund entry seals of what it took back; the rest of its payload is for the reader. */
export interface SealedRefundPayload {
  refund_receipt_number: string;
  mode: string;
  lines: { sale_line_id: string; quantity: number; amount_cents: number }[];
  packs: { sale_pack_id: string; quantity: number; amount_cents: number }[];
  total_ttc_cents: number;
  settlement: { legs: SealedLeg[] };
  reason: { code: string; note?: string | null } | null;
}

export interface SealedRefund {
  entryId: string;
  occurredAt: string;
  payload: SealedRefundPayload;
}

/** A sale of the shop by the id of its sealed entry, as the refund routes name it. */
export function saleByEntry(db: Db, establishmentId: string, saleEntryId: string): RefundSale {
  const sale = db
    .prepare('SELECT id, establishment_id, terminal_id, receipt_number, customer_id, total_ttc_cents, journal_entry_id, created_at FROM sales WHERE journal_entry_id = ? AND establishment_id = ?')
    .get(saleEntryId, establishmentId) as RefundSale | undefined;
  if (!sale) throw new ApiError(404, 'SALE_NOT_FOUND', saleEntryId);
  return sale;
}

export const soldLinesOf = (db: Db, saleId: string) =>
  db
    .prepare(
      `SELECT id, position, product_id, variant_id, product_name, variant_label, custom_label, quantity, vat_rate, line_ttc_cents, eco_part_ttc_cents, sale_pack_id, stored_value
         FROM sale_lines WHERE sale_id = ? ORDER BY position`,
    )
    .all(saleId) as SoldLine[];

export const soldPacksOf = (db: Db, saleId: string) =>
  db.prepare('SELECT id, pack_name AS name, quantity, total_ttc_cents FROM sale_packs WHERE sale_id = ? ORDER BY position').all(saleId) as SoldPack[];

/** The sealed refunds of a sale, oldest first. */
export function sealedRefundsOf(db: Db, saleId: string): SealedRefund[] {
  const rows = db
    .prepare(
      `SELECT e.id, e.occurred_at, e.payload FROM sale_refunds r JOIN journal_entries e ON e.id = r.journal_entry_id
        WHERE r.sale_id = ? ORDER BY e.occurred_at, e.id`,
    )
    .all(saleId) as { id: string; occurred_at: string; payload: string }[];
  return rows.map((row) => ({ entryId: row.id, occurredAt: row.occurred_at, payload: JSON.parse(row.payload) as SealedRefundPayload }));
}

export interface Refunded {
  lines: Map<string, number>;
  packs: Map<string, number>;
  /** Everything given back, whatever the way. */
  cents: number;
  /** Given back per way (leg method), and per instrument for those that name one. */
  byMethod: Map<string, number>;
  byInstrument: Map<string, number>;
}

const add = <K>(map: Map<K, number>, key: K, amount: number) => map.set(key, (map.get(key) ?? 0) + amount);

/** The instrument a leg went through, when it names one: a stored value, an app scheme. */
export const instrumentKeyOf = (leg: SealedLeg): string | null =>
  leg.method === 'stored_value_restore' ? `stored_value:${leg.stored_value_id}` : leg.fallback_for ? `stored_value:${leg.fallback_for.stored_value_id}` : leg.method === 'tender_manual' ? `app_payment:${leg.payment_scheme}` : null;

export function refundedOf(refunds: readonly SealedRefund[]): Refunded {
  const refunded: Refunded = { lines: new Map(), packs: new Map(), cents: 0, byMethod: new Map(), byInstrument: new Map() };
  for (const { payload } of refunds) {
    for (const line of payload.lines) add(refunded.lines, line.sale_line_id, line.quantity);
    for (const pack of payload.packs) add(refunded.packs, pack.sale_pack_id, pack.quantity);
    refunded.cents += -payload.total_ttc_cents;
    for (const leg of payload.settlement.legs) {
      add(refunded.byMethod, leg.method, leg.amount_cents);
      const instrument = instrumentKeyOf(leg);
      if (instrument) add(refunded.byInstrument, instrument, leg.amount_cents);
    }
  }
  return refunded;
}

/** How many units of a pack's line one pack holds. */
export const unitsPerPack = (line: SoldLine, pack: SoldPack) => line.quantity / pack.quantity;

/** A sale's lines and packs with what each can still give back. */
export function refundableLinesOf(db: Db, sale: RefundSale, currency: CurrencyCode) {
  const lines = soldLinesOf(db, sale.id);
  const packs = soldPacksOf(db, sale.id);
  const refunded = refundedOf(sealedRefundsOf(db, sale.id));
  const listed = lines.map((line) => {
    const done = refunded.lines.get(line.id) ?? 0;
    const left = line.quantity - done;
    return {
      sale_line_id: line.id,
      sale_pack_id: line.sale_pack_id,
      product_id: line.product_id,
      product_name: line.custom_label ?? line.product_name,
      variant_label: line.variant_label,
      quantity: line.quantity,
      refunded_quantity: done,
      refundable_quantity: left,
      line_ttc_cents: line.line_ttc_cents,
      refundable_ttc_cents: left > 0 ? refundLineShare(line.line_ttc_cents, line.quantity, done, left, currency) : 0,
    };
  });
  const listedPacks = packs.map((pack) => {
    const done = refunded.packs.get(pack.id) ?? 0;
    // A pack goes back whole: as many as each of its lines still has units for.
    const byLines = lines
      .filter((line) => line.sale_pack_id === pack.id)
      .map((line) => Math.floor(((line.quantity - (refunded.lines.get(line.id) ?? 0)) * pack.quantity) / line.quantity));
    return {
      sale_pack_id: pack.id,
      name: pack.name,
      quantity: pack.quantity,
      total_ttc_cents: pack.total_ttc_cents,
      refunded_quantity: done,
      refundable_quantity: Math.min(pack.quantity - done, ...byLines),
    };
  });
  return { lines: listed, packs: listedPacks };
}

/** The shop's sealed refunds whose entry falls within a window: how many, and what they gave back. */
export function refundsInWindow(db: Db, establishmentId: string, window: { from: string; to: string }): { count: number; ttcCents: number } {
  const row = db
    .prepare(
      `SELECT count(*) AS count, coalesce(-sum(amount_total_cents), 0) AS ttc FROM journal_entries
        WHERE establishment_id = ? AND entry_type = 'refund' AND occurred_at >= ? AND occurred_at <= ?`,
    )
    .get(establishmentId, window.from, window.to) as { count: number; ttc: number };
  return { count: row.count, ttcCents: row.ttc };
}
