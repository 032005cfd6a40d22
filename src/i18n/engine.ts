import i18next, { type i18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { FALLBACK_LANGUAGE, type Language } from './languages';
import { frenchResource, loadResource, type TranslationTree } from './resources';

export type ResourceLoader = (language: string) => Promise<TranslationTree>;

export interface Translations {
  readonly i18n: i18n;
  /** Loads a language without switching to it (the shop's own language). */
  load(language: string): Promise<void>;
  isLoaded(language: string): boolean;
  /** Loads the language when needed, switches to it and fires the language-changed event. */
  changeLanguage(language: string): Promise<void>;
}

/** A translation engine holding French, ready to draw at once; other languages load on demand. */
export function createTranslations(loader: ResourceLoader = loadResource): Translations {
  const instance = i18next.createInstance();
  void instance.use(initReactI18next).init({
    resources: { [FALLBACK_LANGUAGE]: { translation: frenchResource } },
    lng: FALLBACK_LANGUAGE,
    fallbackLng: FALLBACK_LANGUAGE,
    partialBundledLanguages: true,
    initAsync: false,
    // Screens render texts as React text nodes, never as markup: nothing to escape here.
    interpolation: { escapeValue: false },
    returnNull: false,
  });
  const pending = new Map<string, Promise<void>>();

  const isLoaded = (language: string) =>
    language === FALLBACK_LANGUAGE || instance.hasResourceBundle(language, 'translation');

  const load = (language: string): Promise<void> => {
    if (isLoaded(language)) return Promise.resolve();
    let loading = pending.get(language);
    if (!loading) {
      loading = loader(language)
        .then((tree) => {
          instance.addResourceBundle(language, 'translation', tree, true, true);
        })
        .finally(() => pending.delete(language));
      pending.set(language, loading);
    }
    return loading;
  };

  return {
    i18n: instance,
    load,
    isLoaded,
    async changeLanguage(language) {
      await load(language);
      await instance.changeLanguage(language);
    },
  };
}

/**
 * Switches to the saved language before anything is drawn; a language whose file cannot be
 * loaded leaves French.
 */
export async function startInLanguage(translations: Translations, saved: Language | null): Promise<void> {
  if (!saved || saved === FALLBACK_LANGUAGE) return;
  try {
    await translations.changeLanguage(saved);
  } catch {
    // Falls through to the check below.
  }
  if (!translations.isLoaded(saved)) await translations.i18n.changeLanguage(FALLBACK_LANGUAGE);
}
