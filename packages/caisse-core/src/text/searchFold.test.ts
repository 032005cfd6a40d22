import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { foldSearch } from './searchFold.ts';

describe('foldSearch', () => {
  it.each([
    ['Vélo Électrique', 'velo electrique'],
    ['ÇA ÑOËL', 'ca noel'],
    ['Straße', 'strasse'],
    ['Æther Œuvre', 'aether oeuvre'],
    ['Ølstykke Łódź', 'olstykke lodz'],
    ['Đakovo Ðorð', 'dakovo dord'],
    ['Þórr', 'thorr'],
    ['ﬁlet ﬂeur', 'filet fleur'],
    ['l’atelier “pro”', 'l\'atelier "pro"'],
    ['28–32 — x', '28-32 - x'],
    ['½ pouce ¾', '1/2 pouce 3/4'],
    ['№ 5', 'no 5'],
    ['ＴＡＲＶＯ１２３！', 'tarvo123!'],
    ['l｀atelier', "l'atelier"],
    ['İstanbul', 'istanbul'],
  ])('%s -> %s', (typed, expected) => {
    expect(foldSearch(typed)).toBe(expected);
  });

  it('leaves plain ASCII as it is, apart from case', () => {
    expect(foldSearch('Chain 11-speed #2 (x)')).toBe('chain 11-speed #2 (x)');
  });

  it('is idempotent and leaves no upper case or combining mark, whatever the text', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme' }), (text) => {
        const folded = foldSearch(text);
        expect(foldSearch(folded)).toBe(folded);
        expect(folded).not.toMatch(/\p{M}/u);
        expect(folded).toBe(folded.toLowerCase());
      }),
    );
  });
});
