import { codeMatches } from '../errors/code-table';
import type { Reconciliation, Ventilation } from './accounting.api.ts';

/** A format's name and, apart, the part its label ends with in brackets ("FEC (art. A47 A-1 du LPF)"). */
export function formatLabelParts(label: string): { name: string; note: string | null } {
  const match = /^(.*\S)\s*\(([^()]+)\)$/.exec(label.trim());
  return match ? { name: match[1]!, note: match[2]! } : { name: label, note: null };
}

const REFUSALS: readonly (readonly [code: string, key: string])[] = [
  ['NOTHING_TO_EXPORT', 'accounting.refusal_nothing_to_export'],
  ['ACCOUNTING_MAPPING_MISSING', 'accounting.refusal_mapping_missing'],
  ['ACCOUNTING_EXPORT_IMBALANCED', 'accounting.refusal_imbalanced'],
  ['ACCOUNTING_EXPORT_Z_MISMATCH', 'accounting.refusal_z_mismatch'],
];

/** The text of an export's failure, by the code the service answered. */
export function exportRefusalKey(message: string): string {
  return REFUSALS.find(([code]) => codeMatches(message, code, 'prefix'))?.[1] ?? 'accounting.refusal_failed';
}

/** The warnings of a period that is not refused: unsealed takings, reported anomalies, unclassified articles. */
export interface PeriodWarnings {
  unsealed: NonNullable<Reconciliation['unsealed']> | null;
  reportedAnomaly: boolean;
  unclassifiedCents: number;
}

export function periodWarnings(ventilation: Ventilation): PeriodWarnings {
  const reconciliation = ventilation.reconciliation;
  return {
    unsealed: reconciliation?.unsealed && reconciliation.unsealed.net_ttc_cents !== 0 ? reconciliation.unsealed : null,
    reportedAnomaly: reconciliation?.defects.some((defect) => defect.report) ?? false,
    unclassifiedCents: ventilation.unclassified.ttc_cents,
  };
}

const hasWarnings = (warnings: PeriodWarnings) => warnings.unsealed !== null || warnings.reportedAnomaly || warnings.unclassifiedCents !== 0;

/** Whether the reconciliation block shows: a status other than ok, closures covered, or a warning. */
export function reconciliationShown(ventilation: Ventilation): boolean {
  const reconciliation = ventilation.reconciliation;
  return (reconciliation !== null && (reconciliation.status !== 'ok' || reconciliation.closure_count > 0)) || hasWarnings(periodWarnings(ventilation));
}

export const exportRefused = (ventilation: Ventilation | undefined) => ventilation?.reconciliation?.status === 'refused';
