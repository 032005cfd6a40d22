import { describe, expect, it } from 'vitest';
import { DOCUMENT_LANGUAGES } from '../payments/labels.ts';
import { DOCUMENT_TEXTS, GIFT_CARD_LABELS, RECEIPT_LABELS, TRAINING_LABELS } from './labels.ts';

describe('label tables', () => {
  // A language whose text lost its "{0}" would print a slip without the date or the shop's name.
  it.each([
    ['receipt', RECEIPT_LABELS],
    ['gift-card', GIFT_CARD_LABELS],
    ['training', TRAINING_LABELS],
  ] as const)('the %s labels fill in the same places in every language', (_, table) => {
    const filled = (language: (typeof DOCUMENT_LANGUAGES)[number]) =>
      Object.entries(table[language]).flatMap(([key, text]) => (text.includes('{0}') ? [key] : []));
    for (const language of DOCUMENT_LANGUAGES) {
      expect(filled(language)).toEqual(filled('fr'));
      expect(Object.values(table[language]).every((text) => text.trim() !== '')).toBe(true);
    }
  });

  it('leaves a space after every catalogue price prefix and reference price label', () => {
    for (const language of DOCUMENT_LANGUAGES) {
      expect(DOCUMENT_TEXTS[language].cataloguePrice).toMatch(/\S $/);
      expect(DOCUMENT_TEXTS[language].referencePrice).toMatch(/\S $/);
    }
  });
});
