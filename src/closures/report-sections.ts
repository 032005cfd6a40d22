/** What the report drawer shows beside the figures: its title parts and which sections apply. */
import type { ClosureReport } from './closure-types.ts';

/** The VAT rows and their total; an exempt row is named by its treatment, a margin row by its rate. */
export function vatRows(report: ClosureReport) {
  const rows = report.figures.vat_by_rate;
  return {
    rows,
    total: rows.reduce((sum, row) => ({ ht: sum.ht + row.ht_cents, vat: sum.vat + row.vat_cents, ttc: sum.ttc + row.ttc_cents }), { ht: 0, vat: 0, ttc: 0 }),
  };
}

/** Counts show only when the service counted at least one settlement. */
export const settlementCountsKnown = (report: ClosureReport) =>
  report.settlements.some((row) => row.count !== null || row.schemes.some((scheme) => scheme.count !== null));

/** A till split shows only when more than one till took part. */
export const terminalsShown = (report: ClosureReport) => (report.detail?.by_terminal.length ?? 0) > 1;
