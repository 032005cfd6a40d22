import { AsYouType, getCountryCallingCode, parsePhoneNumberFromString, type CountryCode } from 'libphonenumber-js';

/** The countries offered for the phone number, in the order of the list. */
export const PHONE_COUNTRIES = ['FR', 'GP', 'MQ', 'GF', 'RE', 'YT', 'BE', 'CH', 'DE', 'ES', 'IT', 'LU', 'NL', 'GB', 'PT', 'PL'] as const;
export const MAX_PHONE_DIGITS = 15;

export const callingCode = (country: string) => `+${getCountryCallingCode(country as CountryCode)}`;

export const phoneDigits = (text: string) => text.replace(/\D/g, '').slice(0, MAX_PHONE_DIGITS);

/** The digits typed so far, written as the country writes its national numbers. */
export function formatNational(digits: string, country: string): string {
  if (digits.length === 0) return '';
  return new AsYouType(country as CountryCode).input(digits);
}

/** The number in international form for the recap, or the typed digits when it is not a number yet. */
export function formatInternational(national: string, country: string): string {
  const digits = phoneDigits(national);
  if (digits.length === 0) return '';
  const parsed = parsePhoneNumberFromString(digits, country as CountryCode);
  return parsed ? parsed.formatInternational() : `${callingCode(country)} ${digits}`;
}

/** The country's name in the customer's language. */
export function countryName(country: string, language: string): string {
  try {
    return new Intl.DisplayNames([language], { type: 'region' }).of(country) ?? country;
  } catch {
    return country;
  }
}
