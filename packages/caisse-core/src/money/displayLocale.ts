import { countryProfileOf } from '../countries/lookup.ts';

/** The locale amounts are shown in, from the interface language and the shop's country (through its profile). */
export function displayLocale(language: string, shopCountry: string | null | undefined): string {
  const code = countryProfileOf(shopCountry).code;
  if (language !== 'en') return code ? `${language}-${code}` : language;
  if (code) {
    const tag = `en-${code}`;
    if (new Intl.NumberFormat(tag).resolvedOptions().locale !== 'en') return tag;
  }
  return 'en-GB';
}
