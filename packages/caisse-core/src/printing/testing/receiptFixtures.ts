// A French bike shop and its sales, for the layout tests.
import { documentContextOf, legalIdentityOf, type DocumentContext, type LegalIdentity } from '../documentContext.ts';
import type { PrintRow } from '../printRow.ts';
import type { ReceiptLine, SaleReceiptRecord } from '../receiptLayout.ts';

export const FRENCH_SHOP = documentContextOf({ legalCountryCode: 'FR', documentLocale: 'fr', timezone: 'Europe/Paris', currency: 'EUR' });

export const trainingShop = (supervisorName: string | null): DocumentContext =>
  documentContextOf({ legalCountryCode: 'FR', documentLocale: 'fr', timezone: 'Europe/Paris', currency: 'EUR', training: { supervisorName } });

export const CYCLES_DEMO: LegalIdentity = legalIdentityOf(
  { legal_name: 'Cycles Démo', legal_form: 'SAS', legal_country_code: 'FR', vat_regime: 'standard', registration_number: '123456782', registry_locality: 'Lyon' },
  {
    commercial_name: 'Cycles Démo',
    legal_country_code: 'FR',
    registration_number: '12345678200017',
    address_line1: '12 rue de la République',
    postal_code: '69002',
    city: 'Lyon',
  },
  { receiptFooter: 'Merci de votre visite !', operatorFirstName: 'Lucie' },
);

export const line = (product_name: string, unit_ttc_cents: number, vat_rate: number, extra: Partial<ReceiptLine> = {}): ReceiptLine => ({
  product_name,
  quantity: 1,
  unit_ttc_cents,
  vat_rate,
  ...extra,
});

/** A sale at 20 % of the given lines, its breakdown left to the test when it matters. */
export function saleRecord(extra: Partial<SaleReceiptRecord> = {}): SaleReceiptRecord {
  return {
    ctx: FRENCH_SHOP,
    legal: CYCLES_DEMO,
    has_logo: false,
    phone: null,
    occurred_at_label: '14/03/2025 10:05',
    receipt_number: 'RCT-000042',
    lines: [line('Chambre à air', 1200, 20)],
    packs: [],
    vat_breakdown: [{ vat_rate: 20, net_ht_cents: 1000, net_vat_cents: 200, net_ttc_cents: 1200 }],
    total_ht_cents: 1000,
    total_vat_cents: 200,
    total_ttc_cents: 1200,
    adjustments: [],
    payments: [{ label: 'Carte', tendered_cents: 1200 }],
    change_cents: 0,
    ...extra,
  };
}

/** No-break spaces shown, so that a test tells them from plain ones. */
const shown = (text: string): string => text.replaceAll('\u00a0', '_');

/**
 * Rows as a reader sees the paper: trailing spaces dropped (they never print), no-break spaces
 * as "_", emphasis in brackets after the text, other rows by kind.
 */
export function paperLines(rows: readonly PrintRow[]): string[] {
  return rows.map((row) => {
    switch (row.kind) {
      case 'text':
        return shown(row.emphasis === 'normal' ? row.text.trimEnd() : `${row.text.trimEnd()} [${row.emphasis}]`);
      case 'barcode':
        return `[barcode ${row.value} "${shown(row.caption)}"]`;
      default:
        return `[${row.kind}]`;
    }
  });
}

