import { VAT_SCHEMES, VAT_TREATMENTS, type VatScheme, type VatTreatment } from './vocabulary.ts';

/** Tax buckets are keyed by rate, scheme and treatment. */
export interface RateKeyParts {
  readonly vatRate: number;
  readonly vatScheme: VatScheme;
  readonly vatTreatment: VatTreatment;
}

export type RateKey = string & { readonly __brand: 'RateKey' };

/** "normal|20", or "margin|20|export" when the treatment is not standard. */
export function rateKey({ vatRate, vatScheme, vatTreatment }: RateKeyParts): RateKey {
  const base = `${vatScheme}|${vatRate}`;
  return (vatTreatment === 'standard' ? base : `${base}|${vatTreatment}`) as RateKey;
}

export interface RateKeyWire {
  vat_rate: number;
  vat_scheme?: 'margin';
  vat_treatment?: Exclude<VatTreatment, 'standard'>;
}

/** The wire carries the scheme only when margin and the treatment only when not standard. */
export function rateKeyToWire({ vatRate, vatScheme, vatTreatment }: RateKeyParts): RateKeyWire {
  const wire: RateKeyWire = { vat_rate: vatRate };
  if (vatScheme === 'margin') wire.vat_scheme = 'margin';
  if (vatTreatment !== 'standard') wire.vat_treatment = vatTreatment;
  return wire;
}

export function rateKeyFromWire(wire: { vat_rate: number; vat_scheme?: VatScheme; vat_treatment?: VatTreatment }): RateKeyParts {
  return { vatRate: wire.vat_rate, vatScheme: wire.vat_scheme ?? 'normal', vatTreatment: wire.vat_treatment ?? 'standard' };
}

/** Bucket order: rate (descending unless asked otherwise), then scheme order, then treatment order. */
export function compareRateKeys(a: RateKeyParts, b: RateKeyParts, rateOrder: 'descending' | 'ascending' = 'descending'): number {
  if (a.vatRate !== b.vatRate) return rateOrder === 'descending' ? b.vatRate - a.vatRate : a.vatRate - b.vatRate;
  const scheme = VAT_SCHEMES.indexOf(a.vatScheme) - VAT_SCHEMES.indexOf(b.vatScheme);
  if (scheme !== 0) return scheme;
  return VAT_TREATMENTS.indexOf(a.vatTreatment) - VAT_TREATMENTS.indexOf(b.vatTreatment);
}
