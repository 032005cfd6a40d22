import {
  isPlausibleVat, isValidAustrianVat, isValidBelgianVat, isValidBritishVat, isValidDutchVat, isValidFrenchVat, isValidGermanVat, isValidItalianVat,
  isValidLuxembourgVat, isValidPolishVat, isValidPortugueseVat, isValidSpanishVat, isValidSwissVat,
} from '../countries/validators.ts';

export interface SplitVatNumber {
  readonly country: string;
  readonly number: string;
}

// Greece writes its VAT prefix EL although its country code is GR.
const vatPrefixOf = (countryCode: string): string => (countryCode === 'GR' ? 'EL' : countryCode);

/** Splits a typed VAT number into its country prefix and number, or null when it cannot be one. */
export function splitVatNumber(text: string, defaultCountry: string): SplitVatNumber | null {
  const cleaned = text.replace(/[\s./-]/g, '').toUpperCase();
  const prefixed = /^[A-Z]{2}/.test(cleaned);
  const country = prefixed ? cleaned.slice(0, 2) : vatPrefixOf(defaultCountry.trim().toUpperCase());
  const number = prefixed ? cleaned.slice(2) : cleaned;
  if (!/^[A-Z0-9+*]{2,14}$/.test(number)) return null;
  return { country, number };
}

export function sameVatNumber(a: SplitVatNumber | null, b: SplitVatNumber | null): boolean {
  return a !== null && b !== null && a.country === b.country && a.number === b.number;
}

const COUNTRY_CHECKS: Readonly<Record<string, (text: string) => boolean>> = {
  FR: isValidFrenchVat, BE: isValidBelgianVat, NL: isValidDutchVat, LU: isValidLuxembourgVat, CH: isValidSwissVat, DE: isValidGermanVat,
  AT: isValidAustrianVat, IT: isValidItalianVat, ES: isValidSpanishVat, PL: isValidPolishVat, PT: isValidPortugueseVat, GB: isValidBritishVat,
  XI: isValidBritishVat,
};

/** Whether a split number passes its country's check digits, or the shape any VAT number has. */
export function vatNumberPassesCheck({ country, number }: SplitVatNumber): boolean {
  return (COUNTRY_CHECKS[country] ?? isPlausibleVat)(`${country}${number}`);
}
