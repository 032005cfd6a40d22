import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { foldHeader } from '../../text/headerFold.ts';
import { ancestorsOf, childrenOf, frequentBricks, leafIdsUnder, trailOf } from './browse.ts';
import { highlightTerms } from './highlight.ts';
import type { ClassificationNode } from './node.ts';
import { searchClassification, withinOneEditOfWordStart } from './search.ts';
import { CATALOGUE_TEMPLATES, templatesForTrades, templateVatRate } from './templates.ts';

let nextId = 1;
const node = (path: string, extra: Partial<ClassificationNode> = {}): ClassificationNode => ({
  id: nextId++,
  path,
  depth: path.split(' > ').length,
  is_leaf: true,
  preferred: false,
  aliases: null,
  category_code: null,
  ...extra,
});
const branch = (path: string, extra: Partial<ClassificationNode> = {}) => node(path, { is_leaf: false, ...extra });

const tree: ClassificationNode[] = [
  branch('Sports'),
  branch('Sports > Cyclisme'),
  node('Sports > Cyclisme > Vélos', { aliases: 'VTT, bicyclette', preferred: true }),
  node('Sports > Cyclisme > Casques de vélo', { preferred: true }),
  node('Sports > Cyclisme > Antivols pour vélos'),
  branch('Sports > Cyclisme > Pièces de vélo'),
  node('Sports > Cyclisme > Pièces de vélo > Chaînes de vélo'),
  branch('Sports > Sports de glisse'),
  node('Sports > Sports de glisse > Skis alpins'),
  node('Sports > Sports de glisse > Casques de ski'),
  branch('Maison'),
  node('Maison > Gants de jardinage'),
];
const byPath = (path: string) => tree.find((candidate) => candidate.path.endsWith(path))!;
const names = (hits: { node: ClassificationNode }[]) => hits.map((hit) => hit.node.path.split(' > ').at(-1));

describe('header folding', () => {
  it.each([
    ['  Prix TTC (€) ', 'prix ttc'],
    ['Désignation', 'designation'],
    ['Code-barres/EAN', 'code barres ean'],
    ['ÇA_Va__Öl', 'ca va ol'],
    ['---', ''],
  ])('folds %j to %j', (text, folded) => expect(foldHeader(text)).toBe(folded));
});

describe('classification search', () => {
  it('ranks a brick above a branch holding the same words: branches lose 7,000 points', () => {
    const flat = [branch('Vélo > Casques'), node('Vélo > Casques > Casques intégraux')];
    const result = searchClassification(flat, 'velo casque');
    expect(result.leaves.map((hit) => hit.score)).toEqual([40_000 + 10_000 + 500 - 3]);
    // Without the branch's penalty its full word share would put it first.
    expect(result.branches.map((hit) => hit.score)).toEqual([40_000 + 10_000 + 1_000 - 7_000 - 2]);
    expect(result.groups).toEqual(['classes', 'families']);
  });

  it('scores matched terms, leaf hits, preference, word share, branch and depth', () => {
    const result = searchClassification(tree, 'casque');
    // Both bricks match one term in a leaf word; the preferred one wins by 5,000.
    expect(result.leaves.map((hit) => [hit.node.path.split(' > ').at(-1), hit.score])).toEqual([
      ['Casques de vélo', 10_000 + 10_000 + 5_000 + 1_000 / 3 - 3],
      ['Casques de ski', 10_000 + 10_000 + 1_000 / 3 - 3],
    ]);
  });

  it('shows families first when no brick matched every term', () => {
    const result = searchClassification(tree, 'cyclisme chaine glisse');
    expect(result.groups).toEqual(['families', 'classes']);
  });

  it('orders ties by leaf name and drops nodes matching no term', () => {
    const flat = [node('B > Zèbre'), node('B > Abeille'), node('B > Autre chose')];
    expect(names(searchClassification(flat, 'b').leaves)).toEqual(['Abeille', 'Autre chose', 'Zèbre']);
    expect(names(searchClassification(flat, 'zeb').leaves)).toEqual(['Zèbre']);
  });

  it('keeps at most 25 leaves and 4 branches', () => {
    const many = [
      ...Array.from({ length: 30 }, (_, i) => node(`Outils > Clé ${i}`)),
      ...Array.from({ length: 6 }, (_, i) => branch(`Outils > Clés ${i}`)),
    ];
    const result = searchClassification(many, 'cle');
    expect([result.leaves.length, result.branches.length]).toEqual([25, 4]);
  });

  it('says when a brick was found through an alias only', () => {
    expect(searchClassification(tree, 'vtt').leaves[0]).toMatchObject({ node: byPath('Vélos'), aliasHint: ['VTT'] });
    // A term that also matches the name itself needs no hint.
    expect(searchClassification(tree, 'velos vtt').leaves[0]!.aliasHint).toBeNull();
  });

  it('forgives one typo in a word of four letters or more, only when nothing matches exactly', () => {
    const typo = searchClassification(tree, 'gabts');
    expect(typo.fuzzy).toBe(true);
    expect(names(typo.leaves)).toEqual(['Gants de jardinage']);
    expect(searchClassification(tree, 'gnt').leaves).toEqual([]);
    // "cas" matches exactly, so the typo search stays out of it.
    expect(searchClassification(tree, 'casq').fuzzy).toBe(false);
  });

  it('scores typo hits by matched terms, preference and depth', () => {
    const result = searchClassification(tree, 'casqes');
    expect(result.leaves.map((hit) => [hit.node.id, hit.score])).toEqual([
      [byPath('Casques de vélo').id, 1_000 + 100 - 3],
      [byPath('Casques de ski').id, 1_000 - 3],
    ]);
  });

  it.each([
    ['gabt', 'gants', true],
    ['gats', 'gants', true],
    ['gaants', 'gants', true],
    ['gant', 'gantelet', true],
    ['gnts', 'gants', true],
    ['gxxs', 'gants', false],
    ['gnast', 'gants', false],
  ])('%j is within one edit of a start of %j: %j', (term, word, expected) => {
    expect(withinOneEditOfWordStart(term, word)).toBe(expected);
  });

  it('finds nothing for an empty or blank query', () => {
    expect(searchClassification(tree, ' - ')).toMatchObject({ leaves: [], branches: [], fuzzy: false });
  });
});

describe('highlighting', () => {
  it.each([
    ['Casques de vélo', ['vel'], [['Casques de ', false], ['vél', true], ['o', false]]],
    ['Casques de vélo', ['casque', 'de'], [['Casque', true], ['s ', false], ['de', true], [' vélo', false]]],
    ['Antivols pour vélos', ['vol'], [['Antivols pour vélos', false]]],
    ['Œufs', ['oe'], [['Œufs', false]]],
  ])('marks terms at word starts in %j for %j', (name, terms, expected) => {
    expect(highlightTerms(name, terms).map(({ text, hit }) => [text, hit])).toEqual(expected);
  });
});

describe('highlighting any name', () => {
  it('gives the name back whole, marking only starts of words', () => {
    const text = fc.string({ unit: fc.constantFrom(...'aéÉbcœ- 1ß'.split('')), maxLength: 24 });
    fc.assert(
      fc.property(text, fc.array(fc.constantFrom('a', 'e', 'b', 'c', '1', 'ab'), { maxLength: 3 }), (name, terms) => {
        const segments = highlightTerms(name, terms);
        expect(segments.map((segment) => segment.text).join('')).toBe(name);
        let before = '';
        for (const segment of segments) {
          if (segment.hit) expect(before === '' || !/[\p{L}\p{N}]$/u.test(before)).toBe(true);
          before += segment.text;
        }
      }),
    );
  });
});

describe('browsing', () => {
  it('lists the children of a branch, preferred first, then by path; the roots without one', () => {
    expect(childrenOf(tree, null).map((child) => child.path)).toEqual(['Maison', 'Sports']);
    expect(names(childrenOf(tree, byPath('Cyclisme')).map((child) => ({ node: child })))).toEqual([
      'Casques de vélo', 'Vélos', 'Antivols pour vélos', 'Pièces de vélo',
    ]);
  });

  it('gives the branches above a node, root first', () => {
    expect(ancestorsOf(tree, byPath('Chaînes de vélo')).map((step) => step.path.split(' > ').at(-1))).toEqual(['Sports', 'Cyclisme', 'Pièces de vélo']);
  });

  it('resolves a classification to the bricks it stands for', () => {
    expect(leafIdsUnder(tree, byPath('Cyclisme').id).sort((a, b) => a - b)).toEqual(
      ['Vélos', 'Casques de vélo', 'Antivols pour vélos', 'Chaînes de vélo'].map((name) => byPath(name).id),
    );
    expect(leafIdsUnder(tree, byPath('Skis alpins').id)).toEqual([byPath('Skis alpins').id]);
    expect(leafIdsUnder(tree, 999_999)).toEqual([]);
  });

  it('counts the eight most used bricks, ties by the smaller id', () => {
    const articles = [9, 3, 3, 7, 7, null, 1, 2, 4, 5, 6, 8, 10].map((id) => ({ gpc_category_id: id }));
    expect(frequentBricks(articles)).toEqual([3, 7, 1, 2, 4, 5, 6, 8]);
  });

  it.each([
    ['Sports', 'Sports'],
    ['Sports > Cyclisme > Vélos', 'Sports › Cyclisme › Vélos'],
    ['Sports > Cyclisme > Pièces > Chaînes', 'Sports › … › Pièces › Chaînes'],
  ])('shows the trail of %j as %j', (path, trail) => expect(trailOf(path)).toBe(trail));
});

describe('starter catalogues', () => {
  it('holds the four templates with their item counts', () => {
    expect(CATALOGUE_TEMPLATES.map((template) => [template.id, template.items.length])).toEqual([
      ['bike_shop', 45], ['bike_workshop', 45], ['winter_sports', 40], ['water_sports', 41],
    ]);
    for (const template of CATALOGUE_TEMPLATES) {
      expect(new Set(template.items.map((item) => item.key)).size).toBe(template.items.length);
    }
  });

  it.each([
    [['bike', 'workshop'], ['bike_workshop', 'bike_shop', 'winter_sports', 'water_sports']],
    [['workshop', 'boat'], ['water_sports', 'bike_shop', 'bike_workshop', 'winter_sports']],
    [['surf', 'ski'], ['winter_sports', 'water_sports', 'bike_shop', 'bike_workshop']],
    [['bike'], ['bike_shop', 'bike_workshop', 'winter_sports', 'water_sports']],
    [['garden'], ['bike_shop', 'bike_workshop', 'winter_sports', 'water_sports']],
  ])('a shop with %j sees %j', (trades, order) => {
    expect(templatesForTrades(trades).map((template) => template.id)).toEqual(order);
  });

  it.each([
    ['FR', 20, 5.5], ['fr', 20, 5.5], ['GP', 8.5, 2.1], ['MQ', 8.5, 2.1], ['RE', 8.5, 2.1], ['GF', 0, 0], ['YT', 0, 0],
    ['PM', 20, 5.5], ['DE', 19, 7], [null, 20, 10],
  ])('turns VAT kinds into the rates of %j', (country, standard, reduced) => {
    expect([templateVatRate('standard', country), templateVatRate('reduced', country)]).toEqual([standard, reduced]);
  });

  it('marks the energy bars reduced and everything else standard', () => {
    const reduced = CATALOGUE_TEMPLATES.flatMap((template) => template.items.filter((item) => item.vat === 'reduced').map((item) => item.key));
    expect([...new Set(reduced)]).toEqual(['energy_bar']);
  });
});
