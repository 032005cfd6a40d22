import { LANGUAGES, type Language } from '@tarvo/caisse-core';

export { isLanguage, LANGUAGES, type Language } from '@tarvo/caisse-core';

/** French is built in and is the fallback of every text. */
export const FALLBACK_LANGUAGE: Language = 'fr';

/** The locale handed to the widget kit: the language and the country of its flag (`de-DE`). */
export function widgetLocale(code: string): string {
  const language = LANGUAGES.find((entry) => entry.code === code);
  return language ? `${language.code}-${language.flag}` : 'fr-FR';
}
