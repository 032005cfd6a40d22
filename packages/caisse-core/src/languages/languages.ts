/**
 * The languages of the till, its documents and its messages, in the order of the language menu,
 * each with its name in itself and the country of its flag (the widget kit's locale is
 * `<code>-<flag>`).
 */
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

export const LANGUAGE_CODES = LANGUAGES.map((language) => language.code) as [Language, ...Language[]];

export const isLanguage = (value: unknown): value is Language => LANGUAGES.some((language) => language.code === value);
