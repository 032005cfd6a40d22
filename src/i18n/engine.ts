import i18next, { type i18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { FALLBACK_LANGUAGE, type Language } from './languages';
import { frenchStartResource, loadResource, type TranslationTree } from './resources';

/** A language's start resource, or the given namespaces of it. */
export type ResourceLoader = (language: string, namespaces?: readonly string[]) => Promise<TranslationTree>;

export interface Translations {
  readonly i18n: i18n;
  /** Loads a language without switching to it (the shop's own language). */
  load(language: string): Promise<void>;
  isLoaded(language: string): boolean;
  /** Loads the language when needed, switches to it and fires the language-changed event. */
  changeLanguage(language: string): Promise<void>;
  /**
   * Fetches namespaces left out of the start (a part of the till loaded on demand), in the current
   * language and in French; a language loaded later brings them too.
   */
  loadNamespaces(namespaces: readonly string[]): Promise<void>;
}

/** A translation engine holding French's start, ready to draw at once; the rest loads on demand. */
export function createTranslations(loader: ResourceLoader = loadResource): Translations {
  const instance = i18next.createInstance();
  void instance.use(initReactI18next).init({
    // A copy: the namespaces fetched later are merged into it.
    resources: { [FALLBACK_LANGUAGE]: { translation: structuredClone(frenchStartResource) } },
    lng: FALLBACK_LANGUAGE,
    fallbackLng: FALLBACK_LANGUAGE,
    partialBundledLanguages: true,
    initAsync: false,
    // Screens render texts as React text nodes, never as markup: nothing to escape here.
    interpolation: { escapeValue: false },
    returnNull: false,
  });
  // What is loaded or on its way, by language: the start ('') and each namespace fetched later.
  const fetched = new Map<string, Map<string, Promise<void>>>([[FALLBACK_LANGUAGE, new Map([['', Promise.resolve()]])]]);
  // The namespaces asked for so far, which every language loaded from now on brings.
  const wanted = new Set<string>();

  /** Fetches once what `language` lacks of `parts` ('' for its start); a failed fetch is forgotten. */
  const fetchParts = (language: string, parts: readonly string[]): Promise<void> => {
    const known = fetched.get(language) ?? new Map<string, Promise<void>>();
    fetched.set(language, known);
    const missing = parts.filter((part) => !known.has(part));
    if (missing.length > 0) {
      const namespaces = missing.filter((part) => part !== '');
      const trees = missing.includes('')
        ? [loader(language), ...(namespaces.length > 0 ? [loader(language, namespaces)] : [])]
        : [loader(language, namespaces)];
      const loading = Promise.all(trees).then((loaded) => {
        for (const tree of loaded) instance.addResourceBundle(language, 'translation', tree, true, true);
      });
      loading.catch(() => missing.forEach((part) => known.delete(part)));
      for (const part of missing) known.set(part, loading);
    }
    return Promise.all(parts.map((part) => known.get(part))).then(() => undefined);
  };

  const isLoaded = (language: string) =>
    language === FALLBACK_LANGUAGE || instance.hasResourceBundle(language, 'translation');

  const load = (language: string): Promise<void> => fetchParts(language, ['', ...wanted]);

  return {
    i18n: instance,
    load,
    isLoaded,
    async changeLanguage(language) {
      await load(language);
      await instance.changeLanguage(language);
    },
    async loadNamespaces(namespaces) {
      for (const namespace of namespaces) wanted.add(namespace);
      const languages = new Set([FALLBACK_LANGUAGE, instance.resolvedLanguage ?? instance.language]);
      await Promise.all([...languages].map((language) => fetchParts(language, namespaces)));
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
