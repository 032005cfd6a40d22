import { businessDayOf } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { refundsInWindow } from '../refunds/refund-state.ts';
import { chargesOf, priceRulesOf, profitabilityOf, topPacksOf } from './counter-extras.ts';
import { lineFigures, marginOf } from './margins.ts';
import { sealedLinesOf, sealedSalesOf, type SealedSale, type StatsWindow } from './sealed-sales.ts';

// The statistics answers, computed from the sealed sales of a window. Refunds, online orders and
// rental bookings have no records in this service yet: their figures are 0 and their lists
// empty, never invented, and the funnel says its bookings are not recorded.

const sumOf = <T>(items: readonly T[], amount: (item: T) => number) => items.reduce((total, item) => total + amount(item), 0);

/** Adds an amount under a key of a map, creating the entry on first use. */
function tally<K, V>(map: Map<K, V>, key: K, start: () => V, add: (entry: V) => void) {
  let entry = map.get(key);
  if (entry === undefined) map.set(key, (entry = start()));
  add(entry);
}

const hourFormat = new Map<string, Intl.DateTimeFormat>();
/** The weekday (1 Monday … 7 Sunday) and the hour of an instant on the shop's clock. */
function weekdayAndHour(instant: string, timeZone: string): { weekday: number; hour: number } {
  let format = hourFormat.get(timeZone);
  if (!format) hourFormat.set(timeZone, (format = new Intl.DateTimeFormat('en-US', { timeZone, weekday: 'short', hour: 'numeric', hourCycle: 'h23' })));
  const parts = format.formatToParts(new Date(instant));
  const weekday = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'].indexOf(parts.find((part) => part.type === 'weekday')!.value) + 1;
  return { weekday, hour: Number(parts.find((part) => part.type === 'hour')!.value) };
}

function paymentMethodsOf(db: Db, sales: readonly SealedSale[]) {
  const methods = new Map<string, { method: string; amount_cents: number; count: number; schemes: Map<string, { scheme: string; amount_cents: number; count: number }> }>();
  const schemeOf = db.prepare('SELECT method, payment_scheme, amount_cents FROM sale_payments WHERE sale_id = ? ORDER BY position');
  for (const sale of sales) {
    for (const paid of sale.payload.payments_by_method) {
      tally(methods, paid.method, () => ({ method: paid.method, amount_cents: 0, count: 0, schemes: new Map() }), (entry) => {
        entry.amount_cents += paid.amount_cents;
        entry.count += 1;
      });
    }
    // The sealed entry sums by method; the scheme (which card, which voucher) is the sale row's.
    for (const row of schemeOf.all(sale.saleId) as { method: string; payment_scheme: string | null; amount_cents: number }[]) {
      if (row.payment_scheme === null) continue;
      tally(methods.get(row.method)!.schemes, row.payment_scheme, () => ({ scheme: row.payment_scheme!, amount_cents: 0, count: 0 }), (entry) => {
        entry.amount_cents += row.amount_cents;
        entry.count += 1;
      });
    }
  }
  return [...methods.values()]
    .sort((a, b) => b.amount_cents - a.amount_cents || a.method.localeCompare(b.method))
    .map(({ schemes, ...method }) => ({ ...method, schemes: [...schemes.values()].sort((a, b) => b.amount_cents - a.amount_cents || a.scheme.localeCompare(b.scheme)) }));
}

function vatBandsOf(sales: readonly SealedSale[]) {
  type Band = { vat_rate: number; vat_scheme: 'normal' | 'margin'; ht_cents: number; vat_cents: number; ttc_cents: number };
  const bands = new Map<string, Band>();
  for (const sale of sales) {
    for (const band of sale.payload.by_rate) {
      const scheme = band.vat_scheme ?? 'normal';
      tally(bands, `${scheme}:${band.vat_rate}`, (): Band => ({ vat_rate: band.vat_rate, vat_scheme: scheme, ht_cents: 0, vat_cents: 0, ttc_cents: 0 }), (entry) => {
        entry.ht_cents += band.ht_cents;
        entry.vat_cents += band.vat_cents;
        entry.ttc_cents += band.ttc_cents;
      });
    }
  }
  // The margin scheme's band after the normal ones, each by rate from the highest.
  return [...bands.values()].sort((a, b) => Number(a.vat_scheme === 'margin') - Number(b.vat_scheme === 'margin') || b.vat_rate - a.vat_rate);
}

/** Once closings exist, the window's sales as the Z totals of the closed sessions, and what open sessions add. */
function reconciliationOf(db: Db, sales: readonly SealedSale[], refundsTtcCents: number) {
  const closed = new Set(
    (db.prepare("SELECT id FROM cash_sessions WHERE status = 'closed' AND closing_entry_id IS NOT NULL AND id IN (SELECT value FROM json_each(?))").pluck().all(
      JSON.stringify([...new Set(sales.map((sale) => sale.cashSessionId))]),
    ) as string[]),
  );
  if (closed.size === 0) return null;
  const zGross = sumOf(sales.filter((sale) => closed.has(sale.cashSessionId ?? '')), (sale) => sale.payload.total_ttc_cents);
  const open = sumOf(sales.filter((sale) => !closed.has(sale.cashSessionId ?? '')), (sale) => sale.payload.total_ttc_cents);
  return {
    z_gross_ttc_cents: zGross,
    refunds_ttc_cents: refundsTtcCents,
    regularisations_ttc_cents: 0,
    bookings_ttc_cents: 0,
    open_sessions_ttc_cents: open,
    net_ttc_cents: zGross + open - refundsTtcCents,
    partial_day: open !== 0,
  };
}

export function summaryOf(db: Db, shopId: string, window: StatsWindow, withCosts: boolean) {
  const sales = sealedSalesOf(db, shopId, window);
  const refunds = refundsInWindow(db, shopId, window);
  const ttc = sumOf(sales, (sale) => sale.payload.total_ttc_cents);
  const ht = sumOf(sales, (sale) => sale.payload.total_ht_cents);
  const daily = new Map<string, { day: string; ttc_cents: number; ht_cents: number; ticket_count: number }>();
  const hourly = new Map<string, { weekday: number; hour: number; ttc_cents: number; ticket_count: number }>();
  for (const sale of sales) {
    const day = businessDayOf(new Date(sale.occurredAt), window.timeZone);
    tally(daily, day, () => ({ day, ttc_cents: 0, ht_cents: 0, ticket_count: 0 }), (entry) => {
      entry.ttc_cents += sale.payload.total_ttc_cents;
      entry.ht_cents += sale.payload.total_ht_cents;
      entry.ticket_count += 1;
    });
    const slot = weekdayAndHour(sale.occurredAt, window.timeZone);
    tally(hourly, `${slot.weekday}-${slot.hour}`, () => ({ ...slot, ttc_cents: 0, ticket_count: 0 }), (entry) => {
      entry.ttc_cents += sale.payload.total_ttc_cents;
      entry.ticket_count += 1;
    });
  }
  const discounts = sales.flatMap((sale) => sale.payload.adjustments.filter((adjustment) => adjustment.amount_cents !== 0));
  const margin = withCosts ? marginOf(sealedLinesOf(db, shopId, window)) : null;
  const collected = sumOf(sales, (sale) => sumOf(sale.payload.payments_by_method, (paid) => paid.amount_cents));
  return {
    from: window.from,
    to: window.to,
    revenue_ttc_cents: ttc,
    revenue_ht_cents: ht,
    counter_ttc_cents: ttc,
    counter_ht_cents: ht,
    online_ttc_cents: 0,
    online_ht_cents: 0,
    ticket_count: sales.length,
    refunds_ttc_cents: refunds.ttcCents,
    refund_count: refunds.count,
    ticket_discounts_ttc_cents: sumOf(discounts, (adjustment) => Math.abs(adjustment.amount_cents)),
    ticket_discount_count: discounts.length,
    margin_ht_cents: margin?.margin_ht_cents ?? null,
    margin_covered_ht_cents: margin?.covered_ht_cents ?? null,
    payment_methods: paymentMethodsOf(db, sales),
    vat_bands: vatBandsOf(sales),
    daily: [...daily.values()],
    hourly: [...hourly.values()].sort((a, b) => a.weekday - b.weekday || a.hour - b.hour),
    reconciliation: reconciliationOf(db, sales, refunds.ttcCents),
    top_packs: topPacksOf(db, shopId, window),
    price_rules: priceRulesOf(db, shopId, window),
    profitability: margin === null ? null : profitabilityOf(margin, chargesOf(db, shopId, window)),
    funnel: { counter_collected_ttc_cents: collected, online_collected_ttc_cents: 0, booked_ttc_cents: 0, bookings_recorded: false },
  };
}

export const BREAKDOWN_AXES = ['category', 'brand', 'product'] as const;
export type BreakdownAxis = (typeof BREAKDOWN_AXES)[number];

/**
 * The window's sold lines grouped by category, brand or article. Lines that sold no article of the
 * catalogue (free lines, stored value) make the `non_article` row; articles without the axis's
 * value, the `unclassified` row. Margins only for a viewer who may see purchase prices.
 */
export function breakdownOf(db: Db, shopId: string, window: StatsWindow, by: BreakdownAxis, withCosts: boolean, categoryName: (code: string) => string = (code) => code) {
  const rows = new Map<string, { key: string | null; label: string; kind: 'group' | 'unclassified' | 'non_article'; quantity: number; ttc_cents: number; ht_cents: number; margin_ht_cents: number; covered_ht_cents: number }>();
  for (const line of sealedLinesOf(db, shopId, window)) {
    const article = line.product_id !== null && line.stored_value === 0;
    const value = !article ? null : by === 'category' ? line.category_code : by === 'brand' ? line.brand : line.product_id;
    const kind = !article ? 'non_article' : value === null || value === '' ? 'unclassified' : 'group';
    const { htCents, marginHtCents } = lineFigures(line);
    tally(rows, kind === 'group' ? `group:${value}` : kind, () => ({ key: kind === 'group' ? value : null, label: kind !== 'group' ? '' : by === 'product' ? line.product_name : by === 'category' ? categoryName(value!) : value!, kind, quantity: 0, ttc_cents: 0, ht_cents: 0, margin_ht_cents: 0, covered_ht_cents: 0 }), (row) => {
      row.quantity += line.quantity;
      row.ttc_cents += line.line_ttc_cents;
      row.ht_cents += htCents;
      if (marginHtCents === null) return;
      row.margin_ht_cents += marginHtCents;
      row.covered_ht_cents += htCents;
    });
  }
  const ordered = [...rows.values()].sort((a, b) => Number(a.kind !== 'group') - Number(b.kind !== 'group') || b.ttc_cents - a.ttc_cents || a.label.localeCompare(b.label));
  return {
    from: window.from,
    to: window.to,
    by,
    rows: ordered.map(({ margin_ht_cents, covered_ht_cents, ...row }) => (withCosts ? { ...row, margin_ht_cents, covered_ht_cents } : { ...row, margin_ht_cents: null, covered_ht_cents: null })),
  };
}

/** Tickets and takings per member of the shop; sales by nobody the shop knows make the unattributed row. */
export function operatorsOf(db: Db, shopId: string, window: StatsWindow) {
  const members = new Map(
    (db
      .prepare('SELECT u.id, u.first_name, u.last_name, m.role FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.establishment_id = ?')
      .all(shopId) as { id: string; first_name: string; last_name: string; role: string }[]).map((member) => [member.id, member]),
  );
  return activityBy(sealedSalesOf(db, shopId, window), (sale) => members.get(sale.operatorUserId ?? ''), (member) => ({
    user_id: member.id,
    name: `${member.first_name} ${member.last_name}`.trim(),
    role: member.role,
  }), 'operators');
}

/** Tickets and takings per register of the shop; sales of a till the shop no longer knows make the unattributed row. */
export function registersOf(db: Db, shopId: string, window: StatsWindow) {
  const registers = new Map(
    (db.prepare('SELECT id, label FROM registers WHERE establishment_id = ?').all(shopId) as { id: string; label: string }[]).map((register) => [register.id, register]),
  );
  return activityBy(sealedSalesOf(db, shopId, window), (sale) => registers.get(sale.terminalId), (register) => ({ register_id: register.id, label: register.label }), 'registers');
}

function activityBy<Owner extends { id: string }, Key extends string>(
  sales: readonly SealedSale[],
  ownerOf: (sale: SealedSale) => Owner | undefined,
  describe: (owner: Owner) => Record<string, string>,
  listName: Key,
) {
  const counts = new Map<string, { owner: Owner; ticket_count: number; revenue_cents: number }>();
  const unattributed = { ticket_count: 0, revenue_cents: 0 };
  for (const sale of sales) {
    const owner = ownerOf(sale);
    const add = (entry: { ticket_count: number; revenue_cents: number }) => {
      entry.ticket_count += 1;
      entry.revenue_cents += sale.payload.total_ttc_cents;
    };
    if (owner === undefined) add(unattributed);
    else tally(counts, owner.id, () => ({ owner, ticket_count: 0, revenue_cents: 0 }), add);
  }
  const list = [...counts.values()].sort((a, b) => b.revenue_cents - a.revenue_cents).map(({ owner, ...figures }) => ({ ...describe(owner), ...figures }));
  return { [listName]: list, unattributed } as Record<Key, typeof list> & { unattributed: typeof unattributed };
}
