// A closure's report: its sealed figures, the detail of the entries it covers (for a day), the
// closures it covers (for a month or a year) and its seal; the live report reads the entries a
// closure made now would cover. A sealed report's detail is recomputed from the covered entries and
// refused as `CLOSURE_REPORT_MISMATCH` when it no longer gives the sealed figures.

import type { ClosureFiscalBlock } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import type { SealedEntry } from '../journal/chain.ts';
import { expectedCashOf } from '../cash/expected-cash.ts';
import { closingDayOf } from './calendar.ts';
import { closureFiguresOf, type SealedSaleFigures } from './figures.ts';
import { coveredDigestOf, draftClosure, FIGURE_ENTRY_TYPES, salePayloadsOf } from './engine.ts';
import { personOf } from './list.ts';
import { readSchedule } from './schedule.ts';
import { checkSeal, closureByNumber, innerClosuresOf, lastClosureOf, type ClosureKind, type SealedClosure } from './sealed-closures.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';

interface SaleEntryPayload extends SealedSaleFigures {
  receipt_number?: string;
  refund_receipt_number?: string;
  adjustments?: { amount_cents: number }[];
}

const sumOf = <T>(items: readonly T[], pick: (item: T) => number) => items.reduce((sum, item) => sum + pick(item), 0);

function figuresOf(fiscal: ClosureFiscalBlock) {
  const ht = sumOf(fiscal.vat_by_rate, (row) => row.ht_cents);
  const exempt = new Map<string, number>();
  for (const row of fiscal.vat_by_rate) if (row.vat_treatment) exempt.set(row.vat_treatment, (exempt.get(row.vat_treatment) ?? 0) + row.ht_cents);
  return {
    net_ttc_cents: fiscal.net_ttc_cents,
    ht_cents: ht,
    vat_cents: sumOf(fiscal.vat_by_rate, (row) => row.vat_cents),
    ticket_count: fiscal.ticket_count,
    average_ticket_ttc_cents: fiscal.ticket_count > 0 ? Math.round(fiscal.gross_sales_ttc_cents / fiscal.ticket_count) : null,
    refunds_ttc_cents: fiscal.refunds_ttc_cents,
    refund_count: fiscal.refund_count,
    gross_sales_ttc_cents: fiscal.gross_sales_ttc_cents,
    eco_part_ttc_cents: fiscal.eco_part_ttc_cents,
    stored_value_issued_cents: fiscal.stored_value_issued_cents ?? 0,
    exempt_turnover: [...exempt].map(([vat_treatment, ht_cents]) => ({ vat_treatment, ht_cents })),
    vat_by_rate: fiscal.vat_by_rate,
  };
}

/** Settlements by method with their schemes; counts only where the sales are at hand (refunds are counted apart). */
function settlementsOf(fiscal: ClosureFiscalBlock, sales: readonly SaleEntryPayload[] | null) {
  const countOf = (match: (payment: { method: string; payment_scheme?: string }) => boolean) =>
    sales === null ? null : sales.filter((sale) => sale.total_ttc_cents >= 0 && (sale.payments ?? sale.payments_by_method).some(match)).length;
  return fiscal.settlements.map(({ method, amount_cents }) => ({
    method,
    amount_cents,
    count: countOf((payment) => payment.method === method),
    schemes: Object.entries(fiscal.scheme_breakdown ?? {})
      .filter(([key]) => key.startsWith(`${method}:`))
      .map(([key, amount]) => ({ payment_scheme: key.slice(method.length + 1), amount_cents: amount, count: countOf((payment) => `${payment.method}:${payment.payment_scheme}` === key) }))
      .sort((a, b) => b.amount_cents - a.amount_cents || a.payment_scheme.localeCompare(b.payment_scheme)),
  }));
}

interface DrawerRow {
  id: string;
  terminal_label: string;
  status: 'open' | 'closed';
  opened_at: string;
  opened_by: string;
  closed_at: string | null;
  closed_by: string | null;
  opening_float_cents: number;
  expected_cash_cents: number | null;
  counted_cash_cents: number | null;
  variance_cents: number | null;
  variance_reason: string | null;
}

function detailOf(db: Db, entries: readonly SealedEntry[]) {
  const sales = entries.filter((entry) => FIGURE_ENTRY_TYPES.has(entry.entry_type)).map((entry) => ({ entry, payload: JSON.parse(entry.payload) as SaleEntryPayload }));
  const labelOf = (terminalId: string) => (db.prepare('SELECT label FROM registers WHERE id = ?').get(terminalId) as { label: string } | undefined)?.label ?? null;
  const group = <K>(keyOf: (sale: (typeof sales)[number]) => K) => {
    const groups = new Map<K, typeof sales>();
    for (const sale of sales) groups.set(keyOf(sale), [...(groups.get(keyOf(sale)) ?? []), sale]);
    return [...groups];
  };
  const sessionIds = [...new Set(entries.map((entry) => entry.cash_session_id).filter((id) => id !== null))];
  const drawers = sessionIds
    .map((id) => db.prepare('SELECT s.*, r.label AS terminal_label FROM cash_sessions s JOIN registers r ON r.id = s.terminal_id WHERE s.id = ?').get(id) as DrawerRow | undefined)
    .filter((row) => row !== undefined)
    .map((row) => ({
      cash_session_id: row.id,
      terminal_label: row.terminal_label,
      status: row.status,
      opened_at: row.opened_at,
      opened_by: personOf(db, row.opened_by),
      closed_at: row.closed_at,
      closed_by: personOf(db, row.closed_by),
      opening_float_cents: row.opening_float_cents,
      movements_cents: sumOf(entries.filter((entry) => entry.entry_type === 'cash_movement' && entry.cash_session_id === row.id), (entry) => entry.amount_total_cents),
      // A drawer still open has no figure of its close yet: what it should hold now, from its sealed entries.
      expected_cash_cents: row.expected_cash_cents ?? expectedCashOf(db, row).expected_cash_cents,
      counted_cash_cents: row.counted_cash_cents,
      variance_cents: row.variance_cents,
      variance_reason: row.variance_reason,
    }));
  const counted = drawers.filter((drawer) => drawer.variance_cents !== null);
  return {
    deposits_ttc_cents: 0,
    discounts_ttc_cents: sumOf(sales, (sale) => sumOf(sale.payload.adjustments ?? [], (adjustment) => Math.abs(adjustment.amount_cents))),
    cash_gap_cents: counted.length > 0 ? sumOf(counted, (drawer) => drawer.variance_cents!) : null,
    by_terminal: group((sale) => sale.entry.terminal_id).map(([terminalId, rows]) => ({
      terminal_id: terminalId,
      is_system: false,
      label: labelOf(terminalId),
      ticket_count: rows.filter((sale) => sale.payload.total_ttc_cents >= 0).length,
      net_ttc_cents: sumOf(rows, (sale) => sale.payload.total_ttc_cents),
    })),
    drawers,
    by_operator: group((sale) => sale.entry.operator_user_id).map(([operatorId, rows]) => ({
      operator: personOf(db, operatorId),
      ticket_count: rows.filter((sale) => sale.payload.total_ttc_cents >= 0).length,
      net_ttc_cents: sumOf(rows, (sale) => sale.payload.total_ttc_cents),
      settlements: closureFiguresOf(rows.map((sale) => sale.payload)).settlements,
    })),
    tickets: sales.map(({ entry, payload }) => {
      const own = closureFiguresOf([payload]);
      return {
        entry_id: entry.id,
        sale_id: entry.sale_id,
        receipt_number: payload.receipt_number ?? payload.refund_receipt_number ?? null,
        occurred_at: entry.occurred_at,
        kind: payload.total_ttc_cents < 0 ? 'refund' : 'sale',
        customer_name: null,
        operator: personOf(db, entry.operator_user_id),
        terminal_is_system: false,
        settlements: own.settlements,
        scheme_breakdown: own.scheme_breakdown ?? {},
        total_ttc_cents: payload.total_ttc_cents,
      };
    }),
  };
}

const NO_CAUTION = { total_cents: 0, indemnite_cents: 0, complement_prix_cents: 0 };

function coveredEntriesOf(db: Db, closure: SealedClosure): SealedEntry[] {
  const entries = db
    .prepare(
      `SELECT e.* FROM fiscal_closure_entries c JOIN journal_entries e ON e.id = c.journal_entry_id WHERE c.closure_id = ?
        ORDER BY e.occurred_at, e.terminal_id, e.sequence_number`,
    )
    .all(closure.id) as SealedEntry[];
  for (const entry of entries) checkSeal(entry);
  return entries;
}

/** The report of a sealed closure. */
export function sealedReportOf(db: Db, establishmentId: string, kind: ClosureKind, number: number) {
  const closure = closureByNumber(db, establishmentId, kind, number);
  if (!closure) throw new ApiError(404, 'CLOSURE_NOT_FOUND', `${kind} ${number}`);
  const { payload } = closure;
  const entries = kind === 'daily' ? coveredEntriesOf(db, closure) : [];
  const inner = kind === 'daily' ? [] : innerClosuresOf(db, closure.id);
  const covered = kind === 'daily' ? entries.map((entry) => entry.entry_hash) : inner.map((closure) => closure.entry.entry_hash);
  const sales = salePayloadsOf<SaleEntryPayload>(entries);
  const recomputed = kind === 'daily' ? closureFiguresOf(sales) : null;
  if (coveredDigestOf(covered) !== payload.covered_digest || (recomputed && recomputed.net_ttc_cents !== payload.fiscal.net_ttc_cents)) {
    throw new ApiError(409, 'CLOSURE_REPORT_MISMATCH', `${kind} ${number}`);
  }
  const last = lastClosureOf(db, establishmentId, kind)!.payload.closure_number;
  return {
    period_type: kind,
    business_date: payload.business_date,
    sealed: true,
    closed_by: personOf(db, closure.closedBy),
    closed_at: closure.closedAt,
    period_start: payload.period_start,
    period_end: payload.period_end,
    previous_closure_number: number > 1 ? number - 1 : null,
    next_closure_number: number < last ? number + 1 : null,
    figures: figuresOf(payload.fiscal),
    settlements: settlementsOf(payload.fiscal, kind === 'daily' ? sales : null),
    settlement_regularisation: null,
    vat_regularisation: payload.vat_regularisation ?? null,
    caution_kept: NO_CAUTION,
    detail: kind === 'daily' ? detailOf(db, entries) : null,
    inner_closures: inner.map((closure) => ({
      closure_number: closure.payload.closure_number,
      business_date: closure.payload.business_date,
      ticket_count: closure.payload.fiscal.ticket_count,
      net_ttc_cents: closure.payload.fiscal.net_ttc_cents,
    })),
    seal: {
      entries_covered: payload.entries_covered,
      perpetual_previous_ttc_cents: payload.perpetual_previous_ttc_cents,
      perpetual_total_ttc_cents: payload.perpetual_total_ttc_cents,
      entry_hash: closure.entry.entry_hash,
    },
  };
}

/** The live ("X") report: what a daily closure made now would seal, provisional. */
export function liveReportOf(db: Db, establishmentId: string, now: Date) {
  const draft = draftClosure(db, establishmentId, 'daily', now);
  const sales = salePayloadsOf<SaleEntryPayload>(draft.entries);
  return {
    period_type: 'daily' as const,
    business_date: closingDayOf(now, readSchedule(db, establishmentId).closing_hour, shopTimeZone(db, establishmentId)),
    sealed: false,
    closed_by: null,
    closed_at: null,
    period_start: draft.periodStart,
    period_end: draft.periodEnd,
    previous_closure_number: draft.closureNumber > 1 ? draft.closureNumber - 1 : null,
    next_closure_number: null,
    figures: figuresOf(draft.fiscal),
    settlements: settlementsOf(draft.fiscal, sales),
    settlement_regularisation: null,
    vat_regularisation: draft.vatRegularisation,
    caution_kept: NO_CAUTION,
    detail: detailOf(db, draft.entries),
    inner_closures: [],
    seal: null,
  };
}

export type ClosureReport = ReturnType<typeof sealedReportOf> | ReturnType<typeof liveReportOf>;
