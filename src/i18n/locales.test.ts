import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { LANGUAGES } from './languages';

// Every text exists in every language, with the same placeholders and tags, and every plural
// form the language needs. Covers each namespace file found, whoever adds it.
const LOCALES = join(import.meta.dirname, 'locales');
const PLURAL_FORMS: Record<string, string[]> = { pl: ['one', 'few', 'many', 'other'] };
const DEFAULT_PLURAL_FORMS = ['one', 'other'];
const PLURAL_SUFFIX = /_(zero|one|two|few|many|other)$/;
// Keys whose name only ends like a plural form: always read without a count.
const NOT_PLURAL = new Set(['payment_tenders.error_too_many', 'return.reason_other', 'caisse.ticket_return_other']);
const isPluralForm = (key: string) => PLURAL_SUFFIX.test(key) && !NOT_PLURAL.has(key);

type Texts = Map<string, string>;

function flatten(tree: unknown, prefix: string, into: Texts, file: string): Texts {
  for (const [key, value] of Object.entries(tree as Record<string, unknown>)) {
    const path = `${prefix}.${key}`;
    if (typeof value === 'string') into.set(path, value);
    else if (value && typeof value === 'object' && !Array.isArray(value)) flatten(value, path, into, file);
    else throw new Error(`${file}: ${path} is not a text`);
  }
  return into;
}

function textsOf(language: string): Texts {
  const texts: Texts = new Map();
  for (const file of readdirSync(join(LOCALES, language)).filter((name) => name.endsWith('.json'))) {
    const path = join(LOCALES, language, file);
    flatten(JSON.parse(readFileSync(path, 'utf8')), file.replace(/\.json$/, ''), texts, `${language}/${file}`);
  }
  return texts;
}

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*([^}]+?)\s*\}\}/g)].map((m) => m[1]!.replace(/\s+/g, '')).sort();
const tags = (text: string) => [...text.matchAll(/<\/?[a-z][\w-]*\s*\/?>/g)].map((m) => m[0]).sort();
const baseKey = (key: string) => key.replace(PLURAL_SUFFIX, '');

const french = textsOf('fr');
const pluralKeys = new Set([...french.keys()].filter(isPluralForm).map(baseKey));

describe.each(LANGUAGES.map((language) => language.code))('texts in %s', (language) => {
  const texts = textsOf(language);

  it('has the same namespace files as French', () => {
    expect(readdirSync(join(LOCALES, language)).sort()).toEqual(readdirSync(join(LOCALES, 'fr')).sort());
  });

  it('has every French text and no other', () => {
    const plainFrench = [...french.keys()].filter((key) => !isPluralForm(key));
    const plainHere = [...texts.keys()].filter((key) => !isPluralForm(key) || !pluralKeys.has(baseKey(key)));
    expect(plainHere.sort()).toEqual(plainFrench.sort());
  });

  it('has every plural form the language needs', () => {
    const forms = PLURAL_FORMS[language] ?? DEFAULT_PLURAL_FORMS;
    const missing = [...pluralKeys].flatMap((key) => forms.map((form) => `${key}_${form}`)).filter((key) => !texts.has(key));
    expect(missing).toEqual([]);
  });

  it('keeps the placeholders and tags of French', () => {
    const differing = [...texts].filter(([key, text]) => {
      const reference = french.get(key) ?? french.get(`${baseKey(key)}_other`);
      return reference !== undefined && (placeholders(text).join() !== placeholders(reference).join() || tags(text).join() !== tags(reference).join());
    });
    expect(differing.map(([key]) => key)).toEqual([]);
  });

  it('has no empty text', () => {
    expect([...texts].filter(([, text]) => text.trim() === '').map(([key]) => key)).toEqual([]);
  });
});
