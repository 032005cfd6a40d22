import { describe, expect, it } from 'vitest';
import { isDirty, languagesWithText, normalisedParagraphs, type MessageTemplate } from './template-model.ts';

const stored: MessageTemplate = { kind: 'quote', paragraphs: { fr: 'Bonjour', en: 'Hello' } };

describe('a template row is dirty', () => {
  it.each([
    ['nothing held', null, false],
    ['the same texts in another order, with blanks around', { paragraphs: { en: ' Hello\n', fr: 'Bonjour ' }, defaultLocale: 'fr' }, false],
    ['an emptied language added back as blank', { paragraphs: { fr: 'Bonjour', en: 'Hello', de: '   ' }, defaultLocale: 'fr' }, false],
    ['one character changed', { paragraphs: { fr: 'Bonjour !', en: 'Hello' }, defaultLocale: 'fr' }, true],
    ['a language emptied', { paragraphs: { fr: 'Bonjour', en: '' }, defaultLocale: 'fr' }, true],
    ['another default language', { paragraphs: { fr: 'Bonjour', en: 'Hello' }, defaultLocale: 'en' }, true],
  ])('%s → %s', (_, held, dirty) => {
    expect(isDirty(stored, held)).toBe(dirty);
  });

  it('compares the default language against fr when the item names none', () => {
    expect(isDirty({ kind: 'invoice' }, { paragraphs: {}, defaultLocale: 'fr' })).toBe(false);
    expect(isDirty({ kind: 'invoice', default_locale: 'de' }, { paragraphs: {}, defaultLocale: 'fr' })).toBe(true);
  });
});

it('saves the paragraphs sorted, trimmed and without empty texts, and lists languages in display order', () => {
  const typed = { pt: ' Olá ', en: 'Hi', fr: '  ', de: 'Hallo' };
  expect(Object.entries(normalisedParagraphs(typed))).toEqual([['de', 'Hallo'], ['en', 'Hi'], ['pt', 'Olá']]);
  expect(languagesWithText(typed)).toEqual(['en', 'de', 'pt']);
});
