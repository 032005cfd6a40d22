import type { ExportFormatChoice, Ventilation } from '../accounting.api.ts';

/** The formats as the service lists them: four available, three to come. */
export const FORMATS: ExportFormatChoice[] = [
  { id: 'csv', label: 'CSV générique', available: true },
  { id: 'fec', label: 'FEC (art. A47 A-1 du LPF)', available: true },
  { id: 'ebp', label: 'EBP Comptabilité', available: true },
  { id: 'cegid_loop', label: 'Cegid Loop', available: true },
  { id: 'sage_pnm', label: 'Sage PNM', available: false },
  { id: 'cegid_quadra', label: 'Cegid Quadra', available: false },
  { id: 'quickbooks', label: 'QuickBooks', available: false },
];

/** Three sealed days that match their closures: goods at 20 %, an exempt delivery, a refund. */
export const VENTILATION: Ventilation = {
  rows: [
    { account: '707', vat_rate: 20, vat_treatment: 'standard', ttc_cents: 120_000 },
    { account: '7072', vat_rate: 0, vat_treatment: 'eu_b2b_goods', ttc_cents: 30_000 },
  ],
  revenue_ttc_cents: 150_000,
  refunds_ttc_cents: 2_400,
  unclassified: { ttc_cents: 0 },
  reconciliation: {
    status: 'ok', diff_cents: 0, closure_count: 3, first_closure_number: 12, last_closure_number: 14, unsealed: null, defects: [],
  },
};
