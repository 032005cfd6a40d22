import { createInstance, type TFunction } from 'i18next';
import type { TranslationTree } from '../i18n/resources';

// The page carries its own texts, all eight languages up front: a display never loads the
// till's translations and never waits for a language file.
const files = import.meta.glob<TranslationTree>('../i18n/locales/*/customerDisplay.json', { eager: true, import: 'default' });

const resources = Object.fromEntries(
  Object.entries(files).map(([path, tree]) => [/locales\/([a-z]{2})\//.exec(path)![1]!, { customerDisplay: tree }]),
);

const texts = createInstance();
void texts.init({
  resources,
  lng: 'fr',
  fallbackLng: 'fr',
  ns: ['customerDisplay'],
  defaultNS: 'customerDisplay',
  interpolation: { escapeValue: false },
  initAsync: false,
  returnNull: false,
});

export type DisplayTexts = TFunction<'customerDisplay'>;

/** The display's texts in one language. */
export const displayTexts = (language: string): DisplayTexts => texts.getFixedT(language, 'customerDisplay') as DisplayTexts;

/** The device's browser language when it is one of the eight, else French. */
export function browserLanguage(languages: readonly string[] = navigator.languages ?? [navigator.language]): string {
  for (const tag of languages) {
    const language = tag.slice(0, 2).toLowerCase();
    if (Object.hasOwn(resources, language)) return language;
  }
  return 'fr';
}
