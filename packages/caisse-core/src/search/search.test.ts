import fc from 'fast-check';
import { afterEach, describe, expect, it } from 'vitest';
import type { ProductRecord } from '../catalogue/productRecord.ts';
import { barcodeForms, canonicalBarcode } from './barcodeForms.ts';
import { CATALOGUE_FIELDS, catalogueDocument } from './catalogueFields.ts';
import { planSearch, swappedForms } from './plan.ts';
import { parseQuery } from './query.ts';
import { searchItems } from './run.ts';
import { clearTrigramCache, TRIGRAM_CACHE_LIMIT, trigramCacheSize, trigramsOf, trigramSimilarity } from './trigrams.ts';

const article = (name: string, extra: Partial<ProductRecord> = {}) =>
  ({ id: name, name, brand: null, reference: null, barcode: null, variants: [], ...extra }) as ProductRecord;

const CATALOGUE = [
  article('Chambre à air 700x28', { brand: 'Michelin', reference: 'CH-700', barcode: '3528700000018' }),
  article('Pneu route Pro 700x25', { brand: 'Michelin' }),
  article('Câble de frein inox', { brand: 'Shimano' }),
  article('Gaine frein Shimano', { brand: 'Jagwire' }),
  article('Pédales automatiques', { brand: 'Look' }),
  article('Casque enfant', { variants: [{ label: 'Taille S', barcode: '0036000291452' }, { label: 'Taille M', barcode: null }] as ProductRecord['variants'] }),
  article('Révision complète'),
  article('Patin de frein', { barcode: '012345678905' }),
];

const find = (text: string) => {
  const result = searchItems(text, CATALOGUE, (item) => catalogueDocument(item), CATALOGUE_FIELDS);
  return { mode: result.mode, hits: result.hits.map((hit) => [hit.item.name, hit.tier]) };
};

describe('parseQuery', () => {
  it.each([
    ['  Chambre   À AIR ', 'chambre a air', ['chambre', 'a', 'air']],
    ['"frein", (inox)!', '"frein", (inox)!', ['frein', 'inox']],
    ['frein FREIN frein', 'frein frein frein', ['frein']],
    ['a b c d e f g h', 'a b c d e f g h', ['a', 'b', 'c', 'd', 'e', 'f']],
    ['a a b c d e f g', 'a a b c d e f g', ['a', 'b', 'c', 'd', 'e', 'f']],
    ['-- ... !!', '-- ... !!', []],
    ['11-speed', '11-speed', ['11-speed']],
  ])('%j', (typed, folded, words) => {
    expect(parseQuery(typed)).toEqual({ folded, words });
  });

  it('gives at most six distinct words of at most 40 characters, none starting or ending with a sign', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme' }), (text) => {
        const { words } = parseQuery(text);
        expect(words.length).toBeLessThanOrEqual(6);
        expect(new Set(words).size).toBe(words.length);
        for (const word of words) {
          expect(word.length).toBeLessThanOrEqual(40);
          expect(word).toMatch(/^[\p{L}\p{N}]/u);
        }
      }),
    );
  });

  it('cuts a long word to 40 characters', () => {
    expect(parseQuery('x'.repeat(60)).words).toEqual(['x'.repeat(40)]);
  });
});

describe('barcode forms', () => {
  it.each([
    ['12345670', '12345670', ['12345670']],
    ['036000291452', '0036000291452', ['036000291452', '0036000291452']],
    ['0036000291452', '0036000291452', ['0036000291452', '036000291452']],
    ['3528700000018', '3528700000018', ['3528700000018']],
    ['00036000291452', '0036000291452', ['00036000291452', '0036000291452', '036000291452']],
    ['10036000291459', '10036000291459', ['10036000291459']],
    [' 036000291452 ', '0036000291452', ['036000291452', '0036000291452']],
    ['1234567', null, ['1234567']],
    ['CH-700', null, ['CH-700']],
  ])('%j', (code, canonical, forms) => {
    expect(canonicalBarcode(code)).toBe(canonical);
    expect(barcodeForms(code)).toEqual(forms);
  });
});

describe('trigram similarity', () => {
  afterEach(clearTrigramCache);

  it('pads each run two blanks before and one after', () => {
    expect([...trigramsOf('ab')]).toEqual(['  a', ' ab', 'ab ']);
    expect(trigramsOf('a-b').size).toBe(4);
  });

  it.each([
    ['frein', 'frein', 1],
    ['frein', 'frien', 2 / 10],
    ['michelin', 'michelim', 7 / 11],
    ['frein', 'casque', 0],
    ['', 'frein', 0],
  ])('%s ~ %s', (a, b, expected) => {
    expect(trigramSimilarity(a, b)).toBeCloseTo(expected, 10);
  });

  it('starts the cache over once it holds the limit', () => {
    for (let i = 0; i < TRIGRAM_CACHE_LIMIT; i++) trigramsOf(`w${i}`);
    expect(trigramCacheSize().words).toBe(TRIGRAM_CACHE_LIMIT);
    trigramsOf('one more');
    expect(trigramCacheSize().words).toBe(1);
  });
});

describe('swappedForms', () => {
  it.each([
    ['frein', ['rfein', 'ferin', 'frien', 'freni']],
    ['allo', ['lalo', 'alol']],
    ['aa', []],
  ])('%s', (word, forms) => {
    expect(swappedForms(word)).toEqual(forms);
  });
});

describe('catalogue search', () => {
  afterEach(clearTrigramCache);

  it.each([
    ['no words: everything, tier 3, in catalogue order', '  ', CATALOGUE.map((item) => [item.name, 3])],
    ['name starts with the first word: tier 1, before word starts: tier 2', 'frein cable', [['Câble de frein inox', 2]]],
    ['items of one tier keep their catalogue order', 'frein', [['Câble de frein inox', 2], ['Gaine frein Shimano', 2], ['Patin de frein', 2]]],
    ['both words at word starts in another order: tier 2', 'air chambre', [['Chambre à air 700x28', 2]]],
    ['first word starts the name: tier 1', 'chambre 700', [['Chambre à air 700x28', 1]]],
    ['contained but not at a word start: tier 3', 'hambre', [['Chambre à air 700x28', 3]]],
    ['brand counts for word starts', 'shimano', [['Câble de frein inox', 2], ['Gaine frein Shimano', 2]]],
    ['reference equal to the folded text: tier 0', 'ch-700', [['Chambre à air 700x28', 0]]],
    ['UPC-A finds the EAN-13 it prints: tier 0', '036000291452', [['Casque enfant', 0]]],
    ['EAN-13 finds the UPC-A an article holds: tier 0', '0012345678905', [['Patin de frein', 0]]],
    ['variant label is searched', 'taille m', [['Casque enfant', 3]]],
    ['accents and case do not matter', 'PEDALES', [['Pédales automatiques', 1]]],
    ['a word found nowhere empties the list', 'frein carbone', []],
  ])('%s', (_, typed, hits) => {
    expect(find(typed)).toEqual({ mode: 'exact', hits });
  });

  it('puts tier 1 first even when listed later', () => {
    expect(find('pneu').hits).toEqual([['Pneu route Pro 700x25', 1]]);
    expect(find('p').hits.slice(0, 3)).toEqual([['Pneu route Pro 700x25', 1], ['Pédales automatiques', 1], ['Patin de frein', 1]]);
  });

  it.each([
    ['swapped letters in a six-letter word', 'pdéales', [['Pédales automatiques', 3]]],
    ['one letter wrong in a long brand', 'michelim', [['Chambre à air 700x28', 3], ['Pneu route Pro 700x25', 3]]],
    ['long word forgiven, short word still strict', 'casqeu enf', [['Casque enfant', 3]]],
  ])('goes fuzzy only when nothing matched: %s', (_, typed, hits) => {
    expect(find(typed)).toEqual({ mode: 'fuzzy', hits });
  });

  it.each(['pnue', 'cbal', 'pnue 700x'])('never forgives a typo in words under five letters: %s', (typed) => {
    expect(planSearch(parseQuery(typed), CATALOGUE_FIELDS).fuzzyFilter).toBeNull();
    expect(find(typed)).toEqual({ mode: 'exact', hits: [] });
  });

  it('stays exact with nothing found when even the fuzzy filter finds nothing', () => {
    expect(find('trottinette')).toEqual({ mode: 'exact', hits: [] });
  });

  it('counts only the first six distinct words', () => {
    expect(find('chambre air 700x28 michelin a ch zzz').hits).toEqual([['Chambre à air 700x28', 1]]);
    expect(find('chambre air 700x28 michelin a zzz').hits).toEqual([]);
  });
});
