import { describe, expect, it, vi } from 'vitest';
import { createAccountLanguageSync, type AccountSession } from './account-sync';
import { createTranslations, startInLanguage } from './engine';
import { readSavedLanguage, saveLanguage } from './language-preference';
import { onDemandNamespaces } from './on-demand-namespaces';
import { LANGUAGES } from './languages';
import { frenchStartResource, loadResource, type TranslationTree } from './resources';

const polish: TranslationTree = {
  test: {
    items_one: '{{count}} produkt',
    items_few: '{{count}} produkty',
    items_many: '{{count}} produktów',
    items_other: '{{count}} produktu',
    total: 'Razem {{count, number}}',
  },
};

const loaderOf = (trees: Record<string, TranslationTree>) =>
  vi.fn(async (language: string) => {
    const tree = trees[language];
    if (!tree) throw new Error(`no locale chunk for ${language}`);
    return tree;
  });

describe('translation engine', () => {
  it.each([
    [1, '1 produkt'],
    [3, '3 produkty'],
    [22, '22 produkty'],
    [5, '5 produktów'],
    [12, '12 produktów'],
    [1.5, '1.5 produktu'],
  ])('chooses the Polish plural form for %s', async (count, text) => {
    const translations = createTranslations(loaderOf({ pl: polish }));
    await translations.changeLanguage('pl');
    expect(translations.i18n.t('test.items', { count })).toBe(text);
  });

  it('formats numbers in the current language', async () => {
    const translations = createTranslations(loaderOf({ pl: polish }));
    await translations.changeLanguage('pl');
    expect(translations.i18n.t('test.total', { count: 12345.5 })).toBe(`Razem ${new Intl.NumberFormat('pl').format(12345.5)}`);
    expect(translations.i18n.t('test.total', { count: 12345.5 })).toMatch(/^Razem 12\s345,5$/);
  });

  it('falls back to French, then to the key', async () => {
    const translations = createTranslations(loaderOf({ pl: polish }));
    await translations.changeLanguage('pl');
    expect(translations.i18n.t('scroll.more')).toBe(translations.i18n.getFixedT('fr')('scroll.more'));
    expect(translations.i18n.t('scroll.more')).not.toBe('scroll.more');
    expect(translations.i18n.t('test.nowhere')).toBe('test.nowhere');
  });

  it('loads a language without switching to it, once', async () => {
    const loader = loaderOf({ pl: polish });
    const translations = createTranslations(loader);
    await Promise.all([translations.load('pl'), translations.load('pl')]);
    await translations.load('pl');
    expect(loader).toHaveBeenCalledTimes(1);
    expect(translations.isLoaded('pl')).toBe(true);
    expect(translations.i18n.language).toBe('fr');
  });

  it('starts in French when the saved language cannot be loaded', async () => {
    const translations = createTranslations(loaderOf({}));
    await startInLanguage(translations, 'de');
    expect(translations.i18n.language).toBe('fr');
  });

  it('starts in the saved language when it loads', async () => {
    const translations = createTranslations(loaderOf({ pl: polish }));
    await startInLanguage(translations, 'pl');
    expect(translations.i18n.language).toBe('pl');
  });

  it('fetches the namespaces of a part in the current language and French, and with any language loaded later', async () => {
    const trees: Record<string, TranslationTree> = { pl: polish, de: { test: { total: 'Summe' } } };
    let interrupted = false;
    const loader = vi.fn(async (language: string, namespaces?: readonly string[]): Promise<TranslationTree> => {
      if (!namespaces) return trees[language]!;
      if (language === 'pl' && !interrupted) {
        interrupted = true;
        throw new Error('interrupted');
      }
      return Object.fromEntries(namespaces.map((namespace) => [namespace, { title: `${namespace} ${language}` }]));
    });
    const translations = createTranslations(loader);
    await translations.changeLanguage('pl');
    await expect(translations.loadNamespaces(['shelf'])).rejects.toThrow('interrupted');
    await translations.loadNamespaces(['shelf']);
    expect(translations.i18n.t('shelf.title')).toBe('shelf pl');
    expect(translations.i18n.getFixedT('fr')('shelf.title')).toBe('shelf fr');
    await translations.loadNamespaces(['shelf']);
    await translations.changeLanguage('de');
    expect(translations.i18n.t('shelf.title')).toBe('shelf de');
    expect(loader.mock.calls.map(([language, namespaces]) => `${language} ${namespaces?.join(',') ?? 'start'}`)).toEqual([
      'pl start', 'fr shelf', 'pl shelf', 'pl shelf', 'de start', 'de shelf',
    ]);
  });

  it('bundles the French start, and has every namespace fetched on demand in every language', async () => {
    const french = Object.keys(import.meta.glob('./locales/fr/*.json')).map((path) => /\/(\w+)\.json$/.exec(path)![1]!);
    expect(Object.keys(frenchStartResource).sort()).toEqual(french.filter((namespace) => !onDemandNamespaces.has(namespace)).sort());
    for (const { code } of LANGUAGES) {
      expect(Object.keys(await loadResource(code, [...onDemandNamespaces])).sort()).toEqual([...onDemandNamespaces].sort());
    }
  });

  it('knows no language without files', async () => {
    await expect(loadResource('ru')).rejects.toThrow('no locale chunk for ru');
    const german = await loadResource('de');
    expect(Object.keys(german).sort()).toEqual(Object.keys(createTranslations().i18n.getResourceBundle('fr', 'translation')).sort());
  });
});

describe('saved language', () => {
  it.each([
    ['de', 'de'],
    ['ru', null],
    ['', null],
    [null, null],
  ])('reads %j as %j', (stored, expected) => {
    localStorage.clear();
    if (stored !== null) localStorage.setItem('caisse.language', stored);
    expect(readSavedLanguage()).toBe(expected);
  });

  it('ignores a storage that refuses', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
    } as unknown as Storage;
    expect(readSavedLanguage(broken)).toBeNull();
    expect(() => saveLanguage('de', broken)).not.toThrow();
  });
});

describe('account language sync', () => {
  const session = (real: boolean, patchLocale = vi.fn(async () => {})): AccountSession & { patchLocale: typeof patchLocale } => ({
    isRealSession: () => real,
    patchLocale,
  });

  it('sends one PATCH per new language', () => {
    const sync = createAccountLanguageSync(() => {});
    const account = session(true);
    sync.attach(account);
    sync.accountLanguageKnown('it');
    sync.languageChanged('de');
    sync.languageChanged('de');
    expect(account.patchLocale.mock.calls).toEqual([['de']]);
  });

  it('sends nothing in training, signed out or before the account language is known', () => {
    const sync = createAccountLanguageSync(() => {});
    const training = session(false);
    sync.attach(training);
    sync.accountLanguageKnown('it');
    sync.languageChanged('de');
    expect(training.patchLocale).not.toHaveBeenCalled();

    const unknown = createAccountLanguageSync(() => {});
    const real = session(true);
    unknown.attach(real);
    unknown.languageChanged('de');
    expect(real.patchLocale).not.toHaveBeenCalled();
  });

  it('puts the languages back when the PATCH fails, so the next change tries again', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const sync = createAccountLanguageSync(() => {});
    const account = session(true, vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValue(undefined));
    sync.attach(account);
    sync.accountLanguageKnown('it');
    sync.languageChanged('de');
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith('account locale sync failed', expect.any(Error)));
    sync.languageChanged('de');
    expect(account.patchLocale.mock.calls).toEqual([['de'], ['de']]);
    warn.mockRestore();
  });

  it('applies the account language to the till without sending it back', () => {
    const apply = vi.fn();
    const sync = createAccountLanguageSync(apply);
    const account = session(true);
    sync.attach(account);
    sync.accountLanguageKnown('nl');
    sync.languageChanged('nl');
    expect(apply).toHaveBeenCalledWith('nl');
    expect(account.patchLocale).not.toHaveBeenCalled();
  });
});
