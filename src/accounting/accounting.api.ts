import { useQuery } from '@tanstack/react-query';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { exportedFile } from '../stock/stock.api.ts';

export interface JournalSettings {
  journal_code: string;
  journal_label: string;
  default_revenue_account: string;
}

export interface CategoryAccount {
  key: string;
  default_account: string;
  account: string | null;
  label: string;
}

export interface MappedAccount {
  key: string;
  default_account?: string | null;
  account: string | null;
  label?: string | null;
}

export interface ExemptRevenueAccount extends MappedAccount {
  vat_treatment: string;
  rate: number | string | null;
  needs_review: boolean;
}

export interface AccountingMapping {
  settings: JournalSettings;
  category: CategoryAccount[];
  settlement: MappedAccount[];
  vat: MappedAccount[];
  exempt_revenue: ExemptRevenueAccount[];
}

/** The mapped sections, each saved on its own. */
export const MAPPING_SECTIONS = ['category', 'settlement', 'vat', 'exempt_revenue'] as const;
export type MappingSection = (typeof MAPPING_SECTIONS)[number];

export interface MappingRow {
  key: string;
  account: string;
  label: string;
}

export type ReconciliationStatus = 'ok' | 'warning' | 'refused';

export interface ReconciliationDefect {
  code: string;
  severity: 'error' | 'warning';
  /** An anomaly the shop should report to support. */
  report: boolean;
  closure_number: number | null;
}

export interface Reconciliation {
  status: ReconciliationStatus;
  diff_cents: number;
  closure_count: number;
  first_closure_number: number | null;
  last_closure_number: number | null;
  unsealed: { since_day: string; net_ttc_cents: number } | null;
  defects: ReconciliationDefect[];
}

export interface VentilationRow {
  account: string;
  vat_rate: number;
  vat_treatment: string | null;
  /** Present for margin VAT only. */
  vat_scheme?: 'margin';
  ttc_cents: number;
}

export interface Ventilation {
  rows: VentilationRow[];
  revenue_ttc_cents: number;
  refunds_ttc_cents: number;
  unclassified: { ttc_cents: number };
  reconciliation: Reconciliation | null;
}

export interface ExportFormatChoice {
  id: string;
  label: string;
  available: boolean;
}

export interface DayRange {
  from_day: string;
  to_day: string;
}

export const mappingKey = (token: string | null) => queryKey('accountingMapping', token);

export function useAccountingMapping() {
  const { token } = useSession();
  return useQuery({ queryKey: mappingKey(token), enabled: token !== null, queryFn: () => callService<AccountingMapping>('/accounting/mapping') });
}

export const saveJournalSettings = (settings: JournalSettings) => callService<JournalSettings>('/accounting/mapping', { method: 'PUT', body: settings });

export const saveMappingSection = (section: MappingSection, rows: readonly MappingRow[]) =>
  callService<AccountingMapping>(`/accounting/mapping/${section}`, { method: 'PUT', body: { rows } });

const daySearch = (days: DayRange, extra: Record<string, string> = {}) => new URLSearchParams({ from_day: days.from_day, to_day: days.to_day, ...extra });

export function useVentilation(days: DayRange) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('accountingVentilation', token, days.from_day, days.to_day),
    enabled: token !== null,
    queryFn: () => callService<Ventilation>(`/accounting/ventilation?${daySearch(days)}`),
  });
}

export function useExportFormats() {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('accountingExportFormats', token),
    enabled: token !== null,
    queryFn: () => callService<ExportFormatChoice[]>('/accounting/export/formats'),
  });
}

/** The accounting file of the period in the chosen layout, named as the service names it. */
export const accountingExport = (days: DayRange, format: string) => exportedFile(`/accounting/export?${daySearch(days, { format })}`, 'export-comptable');

/** The ventilation of the period as a CSV summary. */
export const ventilationCsv = (days: DayRange) => exportedFile(`/accounting/ventilation.csv?${daySearch(days)}`, 'recapitulatif-comptable.csv');
