// VAT schemes, document-level treatments and company regimes, in their canonical orders.

export const VAT_SCHEMES = ['normal', 'margin'] as const;
export type VatScheme = (typeof VAT_SCHEMES)[number];

export const VAT_TREATMENTS = [
  'standard',
  'eu_b2b_goods',
  'export',
  'eu_reverse_charge_services',
  'non_eu_b2b_services',
  'diplomatic',
] as const;
export type VatTreatment = (typeof VAT_TREATMENTS)[number];
export type ExemptTreatment = Exclude<VatTreatment, 'standard'>;

export interface VatTreatmentTraits {
  readonly exempt: boolean;
  readonly scope: 'any' | 'goods' | 'services';
  readonly customer: 'any' | 'b2b';
  readonly requiresVies: boolean;
  /** Export proof due this many months after the delivery month, or none. */
  readonly proof: { readonly monthsAfterDeliveryMonth: number } | null;
}

export const VAT_TREATMENT_TRAITS: Readonly<Record<VatTreatment, VatTreatmentTraits>> = {
  standard: { exempt: false, scope: 'any', customer: 'any', requiresVies: false, proof: null },
  eu_b2b_goods: { exempt: true, scope: 'goods', customer: 'b2b', requiresVies: true, proof: null },
  export: { exempt: true, scope: 'goods', customer: 'any', requiresVies: false, proof: { monthsAfterDeliveryMonth: 3 } },
  eu_reverse_charge_services: { exempt: true, scope: 'services', customer: 'b2b', requiresVies: true, proof: null },
  non_eu_b2b_services: { exempt: true, scope: 'services', customer: 'b2b', requiresVies: false, proof: null },
  diplomatic: { exempt: true, scope: 'any', customer: 'any', requiresVies: false, proof: null },
};

export const EXEMPT_TREATMENTS = VAT_TREATMENTS.filter((t): t is ExemptTreatment => VAT_TREATMENT_TRAITS[t].exempt);

export function isVatTreatment(value: unknown): value is VatTreatment {
  return typeof value === 'string' && (VAT_TREATMENTS as readonly string[]).includes(value);
}

export function isExemptTreatment(treatment: VatTreatment): boolean {
  return VAT_TREATMENT_TRAITS[treatment].exempt;
}

export const VAT_REGIMES = ['standard', 'small_business_exempt', 'reel_simplifie', 'reel_normal', 'other'] as const;
export type VatRegime = (typeof VAT_REGIMES)[number];

/** Reads a company's regime; an unknown value reads as none. */
export function vatRegimeOf(value: unknown): VatRegime | null {
  return typeof value === 'string' && (VAT_REGIMES as readonly string[]).includes(value) ? (value as VatRegime) : null;
}

export function isExemptRegime(regime: VatRegime | null): boolean {
  return regime === 'small_business_exempt';
}
