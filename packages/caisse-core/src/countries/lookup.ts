import { isExemptRegime, type ExemptTreatment, type VatRegime } from '../vat/vocabulary.ts';
import { mention, type Mention, type TemplateRates, type TreatmentEntry, type CountryProfile } from './profile.ts';
import {
  AUSTRIA, BELGIUM, DEFAULT_PROFILE, GERMANY, ITALY, LUXEMBOURG, MONACO, NETHERLANDS, POLAND, PORTUGAL, SPAIN,
  SWITZERLAND, UNITED_KINGDOM,
} from './profiles/europe.ts';
import { FRANCE } from './profiles/france.ts';
import { FRENCH_PROFILE_TERRITORIES } from './sets.ts';

export const COUNTRY_PROFILES: Readonly<Record<string, CountryProfile>> = {
  AT: AUSTRIA, BE: BELGIUM, CH: SWITZERLAND, DE: GERMANY, ES: SPAIN, FR: FRANCE, GB: UNITED_KINGDOM,
  IT: ITALY, LU: LUXEMBOURG, MC: MONACO, NL: NETHERLANDS, PL: POLAND, PT: PORTUGAL,
};

export { DEFAULT_PROFILE };

const normaliseCode = (code: string | null | undefined): string => (code ?? '').trim().toUpperCase();

/** The profile of a country; overseas territories read France's, an unknown code the default one. */
export function countryProfileOf(code: string | null | undefined): CountryProfile {
  const upper = normaliseCode(code);
  if (FRENCH_PROFILE_TERRITORIES.has(upper)) return FRANCE;
  return (Object.hasOwn(COUNTRY_PROFILES, upper) ? COUNTRY_PROFILES[upper] : undefined) ?? DEFAULT_PROFILE;
}

/** Rates and the no-VAT mention of a shop, which may differ from its profile's overseas. */
export interface TerritoryVat {
  readonly previewRates: readonly number[];
  readonly templateRates: TemplateRates;
  /** Printed instead of any VAT where the territory has none. */
  readonly noVatMention: Mention | null;
}

// Guadeloupe, Martinique and Réunion tax at their own rates; Guyane and Mayotte levy no VAT.
const OVERSEAS_RATES: TerritoryVat = {
  previewRates: [8.5, 2.1],
  templateRates: { standard: 8.5, reduced: 2.1, bicycle_repair: 8.5 },
  noVatMention: null,
};
const NO_VAT: TerritoryVat = {
  previewRates: [0],
  templateRates: { standard: 0, reduced: 0, bicycle_repair: 0 },
  noVatMention: mention({ fr: 'TVA non applicable, art. 294 du CGI' }, 'art. 294 du CGI', 'verified'),
};
const TERRITORY_VAT: Readonly<Record<string, TerritoryVat>> = { GP: OVERSEAS_RATES, MQ: OVERSEAS_RATES, RE: OVERSEAS_RATES, GF: NO_VAT, YT: NO_VAT };

/** The VAT a shop prices with: its territory's when it has its own, else its profile's. */
export function territoryVatOf(code: string | null | undefined): TerritoryVat {
  const upper = normaliseCode(code);
  const own = Object.hasOwn(TERRITORY_VAT, upper) ? TERRITORY_VAT[upper] : undefined;
  if (own) return own;
  const { previewRates, templateRates } = countryProfileOf(upper).vat;
  return { previewRates, templateRates, noVatMention: null };
}

/** Exempt treatments a shop may apply. */
export function treatmentsOffered(shopCountry: string | null | undefined, regime: VatRegime | null): ExemptTreatment[] {
  if (isExemptRegime(regime) || territoryVatOf(shopCountry).noVatMention !== null) return [];
  return countryProfileOf(shopCountry).vat.treatments.map((entry) => entry.treatment);
}

export function treatmentEntryOf(shopCountry: string | null | undefined, treatment: ExemptTreatment): TreatmentEntry | null {
  return countryProfileOf(shopCountry).vat.treatments.find((entry) => entry.treatment === treatment) ?? null;
}
