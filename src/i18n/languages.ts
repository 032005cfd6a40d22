/** The languages offered to users, in the order of the language menu. */
export const LANGUAGES = [
  { code: 'fr', label: 'Français', flag: 'FR' },
  { code: 'en', label: 'English', flag: 'GB' },
  { code: 'it', label: 'Italiano', flag: 'IT' },
  { code: 'es', label: 'Español', flag: 'ES' },
  { code: 'de', label: 'Deutsch', flag: 'DE' },
  { code: 'nl', label: 'Nederlands', flag: 'NL' },
  { code: 'pl', label: 'Polski', flag: 'PL' },
  { code: 'pt', label: 'Português', flag: 'PT' },
] as const;

export type Language = (typeof LANGUAGES)[number]['code'];

/** French is built in and is the fallback of every text. */
export const FALLBACK_LANGUAGE: Language = 'fr';

export function isLanguage(value: unknown): value is Language {
  return LANGUAGES.some((language) => language.code === value);
}

/** The locale handed to the widget kit: the language and the country of its flag (`de-DE`). */
export function widgetLocale(code: string): string {
  const language = LANGUAGES.find((entry) => entry.code === code);
  return language ? `${language.code}-${language.flag}` : 'fr-FR';
}
