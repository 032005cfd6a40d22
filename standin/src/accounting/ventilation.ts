// A period's sales of sealed days by account, rate and treatment, recomputed from the entries the
// daily closures cover, and how that agrees with what the closures sealed.

import { csvAmount, csvDialect, csvFile, writeCsv, type CurrencyCode } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { accountBookOf, type RevenuePart } from './revenue.ts';
import { sealedDaysOf, unsealedTakingsOf, type Defect, type Period, type SealedDay } from './sealed-days.ts';

export interface VentilationRow {
  account: string;
  vat_rate: number;
  vat_treatment: string | null;
  /** Present for margin VAT only. */
  vat_scheme?: 'margin';
  ttc_cents: number;
}

export interface Reconciliation {
  status: 'ok' | 'warning' | 'refused';
  diff_cents: number;
  closure_count: number;
  first_closure_number: number | null;
  last_closure_number: number | null;
  unsealed: { since_day: string; net_ttc_cents: number } | null;
  defects: Defect[];
}

export interface Ventilation {
  from_day: string;
  to_day: string;
  rows: VentilationRow[];
  revenue_ttc_cents: number;
  refunds_ttc_cents: number;
  unclassified: { ttc_cents: number };
  reconciliation: Reconciliation | null;
}

const rowKey = (part: RevenuePart) => `${part.account}|${part.vat_rate}|${part.vat_scheme ?? ''}|${part.vat_treatment ?? ''}`;

/** The revenue parts of a sealed day's sales and refunds. */
export const dayPartsOf = (day: SealedDay, partsOf: ReturnType<typeof accountBookOf>): RevenuePart[] =>
  day.entries.filter((entry) => entry.entry_type === 'sale' || entry.entry_type === 'refund').flatMap(partsOf);

export function ventilationOf(db: Db, shopId: string, period: Period): Ventilation {
  const { days, defects } = sealedDaysOf(db, shopId, period);
  const partsOf = accountBookOf(db, shopId);
  const parts = days.flatMap((day) => dayPartsOf(day, partsOf));
  const rows = new Map<string, VentilationRow>();
  for (const part of parts) {
    const row = rows.get(rowKey(part)) ?? { account: part.account, vat_rate: part.vat_rate, vat_treatment: part.vat_treatment, ...(part.vat_scheme ? { vat_scheme: part.vat_scheme } : {}), ttc_cents: 0 };
    row.ttc_cents += part.ttc_cents;
    rows.set(rowKey(part), row);
  }
  const sum = (items: readonly RevenuePart[]) => items.reduce((total, part) => total + part.ttc_cents, 0);
  const revenue = sum(parts);
  const sealedNet = days.reduce((total, day) => total + day.closure.payload.fiscal.net_ttc_cents, 0);
  const unsealed = unsealedTakingsOf(db, shopId, period);
  const unclassified = sum(parts.filter((part) => part.unclassified));
  const numbers = days.map((day) => day.closure.payload.closure_number);
  const diff = revenue - sealedNet;
  const allDefects: Defect[] = diff === 0 ? defects : [...defects, { code: 'ACCOUNTING_EXPORT_Z_MISMATCH', severity: 'error', report: true, closure_number: null }];
  const status = allDefects.some((defect) => defect.severity === 'error') ? 'refused' : unsealed || unclassified !== 0 ? 'warning' : 'ok';
  return {
    from_day: period.fromDay,
    to_day: period.toDay,
    rows: [...rows.values()].sort((a, b) => a.account.localeCompare(b.account, 'en', { numeric: true }) || b.vat_rate - a.vat_rate || (a.vat_scheme ?? '').localeCompare(b.vat_scheme ?? '') || (a.vat_treatment ?? '').localeCompare(b.vat_treatment ?? '')),
    revenue_ttc_cents: revenue,
    refunds_ttc_cents: -sum(parts.filter((part) => part.refund)),
    unclassified: { ttc_cents: unclassified },
    reconciliation:
      days.length === 0 && unsealed === null && allDefects.length === 0
        ? null
        : {
            status,
            diff_cents: diff,
            closure_count: days.length,
            first_closure_number: numbers[0] ?? null,
            last_closure_number: numbers.at(-1) ?? null,
            unsealed,
            defects: allDefects,
          },
  };
}

const HEADER = ['Compte', 'Taux de TVA (%)', 'Régime', 'Traitement', 'Montant TTC'];

/** The summary file: one line per row, then the total, in the shop's number format. */
export function ventilationCsv(db: Db, shopId: string, ventilation: Ventilation) {
  const { currency, locale } = db.prepare('SELECT currency, locale FROM establishments WHERE id = ?').get(shopId) as { currency: CurrencyCode; locale: string };
  const dialect = csvDialect(locale);
  const rows = ventilation.rows.map((row) => [
    row.account,
    String(row.vat_rate).replace('.', dialect.decimalMark),
    row.vat_scheme === 'margin' ? 'Sur marge' : 'Normal',
    row.vat_treatment ?? '',
    csvAmount(row.ttc_cents, currency, dialect),
  ]);
  const total = ['Total', '', '', '', csvAmount(ventilation.revenue_ttc_cents, currency, dialect)];
  return csvFile(writeCsv([HEADER, ...rows, total], dialect, { trailingEol: true }));
}
