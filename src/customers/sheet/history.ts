// The sheet's history tabs: what each lists, and the period, sort and page each keeps for itself.

import type { PeriodValue } from '../../list-view/period.ts';
import type { HistoryOrder, HistoryPeriod, HoldingRow } from '../customers.api.ts';
import { HISTORY_PAGE_SIZE } from '../customers.api.ts';

export const HISTORY_TABS = ['purchases', 'bookings', 'equipment', 'quotes', 'vouchers'] as const;
export type HistoryTab = (typeof HISTORY_TABS)[number];

export const HOLDING_LISTS = { equipment: 'equipment', quotes: 'quotes', vouchers: 'credit-notes' } as const;

export const HISTORY_ORDERS: readonly { id: string; order: HistoryOrder }[] = [
  { id: 'newest', order: { sort: 'date', dir: 'desc' } },
  { id: 'oldest', order: { sort: 'date', dir: 'asc' } },
  { id: 'largest', order: { sort: 'total', dir: 'desc' } },
  { id: 'smallest', order: { sort: 'total', dir: 'asc' } },
];

export interface TabControls {
  /** The picker's range; null until one is chosen (all time). */
  readonly range: PeriodValue | null;
  readonly orderId: string;
  readonly page: number;
}

export const START_CONTROLS: TabControls = { range: null, orderId: 'newest', page: 1 };

/** The instants a range covers, its last day whole; all time is no bound. */
export function periodOf(range: PeriodValue | null): HistoryPeriod {
  if (range === null || range.preset === 'all-time') return { from: null, to: null };
  return { from: new Date(`${range.from}T00:00:00`).toISOString(), to: new Date(`${range.to}T23:59:59.999`).toISOString() };
}

export const orderOf = (controls: TabControls) => (HISTORY_ORDERS.find((entry) => entry.id === controls.orderId) ?? HISTORY_ORDERS[0]!).order;

const dateOf = (row: HoldingRow) => String(row.issued_at ?? row.created_at ?? row.date ?? '');
const amountOf = (row: HoldingRow) => Number(row.balance_cents ?? row.total_ttc_cents ?? 0);

/** A whole list (equipment, quotes, vouchers) narrowed to the period, sorted and cut into pages of 15. */
export function holdingsPage(rows: readonly HoldingRow[], controls: TabControls): { rows: HoldingRow[]; total: number } {
  const { from, to } = periodOf(controls.range);
  const kept = rows.filter((row) => (!from || dateOf(row) >= from) && (!to || dateOf(row) <= to));
  const { sort, dir } = orderOf(controls);
  const sign = dir === 'asc' ? 1 : -1;
  kept.sort((a, b) => sign * (sort === 'date' ? dateOf(a).localeCompare(dateOf(b)) : amountOf(a) - amountOf(b)));
  const start = (controls.page - 1) * HISTORY_PAGE_SIZE;
  return { rows: kept.slice(start, start + HISTORY_PAGE_SIZE), total: kept.length };
}
