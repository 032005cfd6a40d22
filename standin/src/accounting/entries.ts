// The accounting entries of a period: one balanced entry per sealed day, booked in the shop's
// journal. Revenue goes on credit by account, VAT on credit by rate, settlements on debit by
// method (and card scheme when the shop gave the scheme its own account); refunds the other way.
// Before a file is written the entries are checked to balance and to match the closures.

import { businessDayOf, type AccountingEntry, type AccountingEntryLine } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { closureFiguresOf } from '../closures/figures.ts';
import { salePayloadsOf } from '../closures/engine.ts';
import { settlementChangesOf } from '../sales/payment-corrections.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';
import { chosenAccounts, readSettings, vatKeyOf } from './chart.ts';
import { accountBookOf, type SealedFigures } from './revenue.ts';
import { sealedDaysOf, type Period, type SealedDay } from './sealed-days.ts';
import { dayPartsOf } from './ventilation.ts';

/** Names of the accounts the chart suggests, as the general chart of accounts calls them. */
const ACCOUNT_NAMES: Record<string, string> = { '707': 'Ventes de marchandises', '706': 'Prestations de services', '7083': 'Locations diverses', '4191': 'Avances et acomptes reçus' };

const frenchDate = (day: string) => day.split('-').reverse().join('/');

type Amounts = Map<string, number>;
const add = (map: Amounts, key: string, amount: number) => map.set(key, (map.get(key) ?? 0) + amount);

/** A day's settlements by key: each method, less what its schemes with an account of their own took. */
function settlementsOf(day: SealedDay, accounts: Map<string, { account: string }>): Amounts {
  const figures = closureFiguresOf(salePayloadsOf(day.entries), settlementChangesOf(day.entries));
  const amounts: Amounts = new Map();
  for (const paid of figures.settlements) add(amounts, paid.method, paid.amount_cents);
  for (const [key, amount] of Object.entries(figures.scheme_breakdown ?? {})) {
    if (!accounts.has(key)) continue;
    add(amounts, key, amount);
    add(amounts, key.split(':')[0]!, -amount);
  }
  return amounts;
}

function vatOf(day: SealedDay): { sales: Amounts; refunds: Amounts } {
  const sales: Amounts = new Map();
  const refunds: Amounts = new Map();
  for (const entry of day.entries) {
    if (entry.entry_type !== 'sale' && entry.entry_type !== 'refund') continue;
    const figures = JSON.parse(entry.payload) as SealedFigures;
    for (const rate of figures.by_rate) add(figures.total_ttc_cents < 0 ? refunds : sales, vatKeyOf(rate.vat_rate, rate.vat_scheme === 'margin'), rate.vat_cents);
  }
  return { sales, refunds };
}

/** One line per non-zero amount: the side given by where it goes and its sign. */
function linesOf(amounts: Amounts, side: 'D' | 'C', accountOf: (key: string) => { account: string; label: string }): AccountingEntryLine[] {
  return [...amounts]
    .filter(([, amount]) => amount !== 0)
    .map(([key, amount]) => ({ ...accountOf(key), amount, side: amount > 0 ? side : side === 'D' ? ('C' as const) : ('D' as const) }))
    .map(({ account, label, amount, side: sens }) => ({ account, account_label: label, sens, amount_cents: Math.abs(amount) }));
}

export function accountingEntriesOf(db: Db, shopId: string, period: Period): AccountingEntry[] {
  const { days, defects } = sealedDaysOf(db, shopId, period);
  if (defects.length > 0) throw new ApiError(409, defects[0]!.code, `closure ${defects[0]!.closure_number}`);
  if (days.length === 0) throw new ApiError(409, 'NOTHING_TO_EXPORT');
  const settings = readSettings(db, shopId);
  const settlementAccounts = chosenAccounts(db, shopId, 'settlement');
  const vatAccounts = chosenAccounts(db, shopId, 'vat');
  const categoryLabels = new Map([...chosenAccounts(db, shopId, 'category').values()].filter((row) => row.label).map((row) => [row.account, row.label!]));
  const partsOf = accountBookOf(db, shopId);
  const timeZone = shopTimeZone(db, shopId);
  const missing = new Set<string>();
  const mapped = (accounts: Map<string, { account: string; label: string | null }>, fallbackLabel: (key: string) => string) => (key: string) => {
    const row = accounts.get(key);
    if (!row) missing.add(key);
    return { account: row?.account ?? '', label: row?.label || fallbackLabel(key) };
  };
  const settlementAccount = mapped(settlementAccounts, (key) => key);
  const vatAccount = mapped(vatAccounts, (key) => (key.endsWith(':margin') ? `TVA sur marge ${key.split(':')[0]} %` : `TVA collectée ${key} %`));
  const revenueAccount = (account: string) => ({ account, label: categoryLabels.get(account) ?? ACCOUNT_NAMES[account] ?? 'Ventes' });

  const revenueTtc: number[] = [];
  const entries = days.map((day): AccountingEntry => {
    const { closure } = day;
    const number = closure.payload.closure_number;
    const sales: Amounts = new Map();
    const refunds: Amounts = new Map();
    const parts = dayPartsOf(day, partsOf);
    for (const part of parts) add(part.refund ? refunds : sales, part.account, part.ht_cents);
    revenueTtc.push(parts.reduce((sum, part) => sum + part.ttc_cents, 0));
    const vat = vatOf(day);
    const lines = [
      ...linesOf(settlementsOf(day, settlementAccounts), 'D', settlementAccount),
      ...linesOf(sales, 'C', revenueAccount),
      ...linesOf(refunds, 'C', revenueAccount),
      ...linesOf(vat.sales, 'C', vatAccount),
      ...linesOf(vat.refunds, 'C', vatAccount),
    ];
    return {
      journal_code: settings.journal_code,
      journal_label: settings.journal_label,
      entry_number: String(number),
      date: closure.payload.business_date,
      piece_ref: `Z${number}`,
      label: `Ventes du ${frenchDate(closure.payload.business_date)} - Z n°${number}`,
      validated_on: businessDayOf(new Date(closure.closedAt), timeZone),
      lines,
    };
  });
  if (missing.size > 0) throw new ApiError(409, 'ACCOUNTING_MAPPING_MISSING', [...missing].sort().join(', '), { missing: [...missing].sort() });
  days.forEach((day, index) => checkEntry(entries[index]!, day, revenueTtc[index]!));
  return entries;
}

const sideTotal = (entry: AccountingEntry, sens: 'D' | 'C') => entry.lines.filter((line) => line.sens === sens).reduce((sum, line) => sum + line.amount_cents, 0);

/** Refuses an entry that does not balance, or whose amounts are not the ones its closure sealed. */
function checkEntry(entry: AccountingEntry, day: SealedDay, revenueTtcCents: number): void {
  if (sideTotal(entry, 'D') !== sideTotal(entry, 'C')) throw new ApiError(409, 'ACCOUNTING_EXPORT_IMBALANCED', entry.piece_ref);
  const sealed = day.closure.payload.fiscal;
  const recomputed = closureFiguresOf(salePayloadsOf(day.entries), settlementChangesOf(day.entries));
  const sum = (rows: readonly { amount_cents: number }[]) => rows.reduce((total, row) => total + row.amount_cents, 0);
  const vat = (rows: readonly { vat_cents: number }[]) => rows.reduce((total, row) => total + row.vat_cents, 0);
  const agrees =
    revenueTtcCents === sealed.net_ttc_cents &&
    recomputed.net_ttc_cents === sealed.net_ttc_cents &&
    vat(recomputed.vat_by_rate) === vat(sealed.vat_by_rate) &&
    sum(recomputed.settlements) === sum(sealed.settlements) &&
    recomputed.settlements.every((paid) => sealed.settlements.find((row) => row.method === paid.method)?.amount_cents === paid.amount_cents);
  if (!agrees) throw new ApiError(409, 'ACCOUNTING_EXPORT_Z_MISMATCH', entry.piece_ref);
}
