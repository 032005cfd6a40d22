/** The locale amounts are shown in, from the interface language and the shop's profile country. */
export function displayLocale(language: string, profileCountryCode: string): string {
  if (language !== 'en') return profileCountryCode ? `${language}-${profileCountryCode}` : language;
  if (profileCountryCode) {
    const tag = `en-${profileCountryCode}`;
    if (new Intl.NumberFormat(tag).resolvedOptions().locale !== 'en') return tag;
  }
  return 'en-GB';
}
