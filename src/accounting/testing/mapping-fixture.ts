import type { AccountingMapping } from '../accounting.api.ts';

/** A shop's chart of accounts as the service answers it: two goods shelves, a service, a rental, margin VAT. */
export const MAPPING: AccountingMapping = {
  settings: { journal_code: 'VE', journal_label: 'Ventes', default_revenue_account: '707' },
  category: [
    { key: 'velos', default_account: '707', account: null, label: 'Vélos' },
    { key: 'pieces', default_account: '707', account: null, label: 'Pièces' },
    { key: 'atelier', default_account: '706', account: '7061', label: 'Atelier' },
    { key: 'location', default_account: '7083', account: null, label: 'Location' },
  ],
  settlement: [
    { key: 'cash', default_account: '530', account: null },
    { key: 'local_currency:eusko', default_account: '5113', account: '5112' },
  ],
  vat: [
    { key: '20', default_account: null, account: null },
    { key: '20:margin', default_account: null, account: null },
  ],
  exempt_revenue: [{ key: 'eu_b2b_goods:0', vat_treatment: 'eu_b2b_goods', rate: 0, needs_review: true, default_account: null, account: null }],
};
