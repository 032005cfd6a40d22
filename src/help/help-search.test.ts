import type { HelpIndexEntry } from '@tarvo/caisse-core';
import { describe, expect, test } from 'vitest';
import { openableLink, shownAddress } from './help-links.ts';
import { rubricsOf, searchHelp } from './help-search.ts';

const entry = (ref: string, fields: Partial<HelpIndexEntry> = {}): HelpIndexEntry => ({ ref, title: ref, rubric: 'Vendre', short_answer: '', keywords: [], headings: [], ...fields });
const index = [
  entry('remise', { title: 'Faire une remise', keywords: ['réduction'], headings: ['Plafond'] }),
  entry('vente', { title: 'Première vente', short_answer: 'Puis faites une remise si besoin.' }),
  entry('cloture', { title: 'Clôturer la journée', rubric: 'Caisse', keywords: ['Z', 'fin de journée'], headings: ['Le tiroir'] }),
  entry('ouverture', { title: 'Ouvrir la caisse', rubric: 'Caisse', headings: ['Compter le fond'] }),
];
const refs = (entries: HelpIndexEntry[]) => entries.map((found) => found.ref);

describe('local search over the index', () => {
  test.for<[string, string, string[]]>([
    ['a title beats an answer that names the word', 'remise', ['remise', 'vente']],
    ['accents and case do not count', 'CLOTURER', ['cloture']],
    ['every word must be found, in any field', 'journée tiroir', ['cloture']],
    ['a keyword finds what the title does not say', 'réduction', ['remise']],
    ['a section heading too', 'fond', ['ouverture']],
    ['a typed word matches the start of a word, not its middle', 'jour', ['cloture']],
    ['a word found nowhere finds nothing', 'remise imprimante', []],
    ['a blank query finds nothing', '   ', []],
  ])('%s', ([, query, expected]) => {
    expect(refs(searchHelp(index, query))).toEqual(expected);
  });

  test('rubrics come in the order the index first names them, with their articles', () => {
    expect(rubricsOf(index).map((rubric) => [rubric.name, refs(rubric.entries)])).toEqual([
      ['Vendre', ['remise', 'vente']],
      ['Caisse', ['cloture', 'ouverture']],
    ]);
  });
});

describe('links of an article', () => {
  test.for<[string, string | null]>([
    ['https://help.tarvo.test/securite?from=till#top', 'https://help.tarvo.test/securite'],
    ['http://example.test/a', 'http://example.test/a'],
    ['mailto:assistance@tarvo.test?subject=Mot%20de%20passe', 'assistance@tarvo.test'],
    ['javascript:alert(1)', null],
    ['JavaScript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['data:text/html,<b>x</b>', null],
    ['/settings/support', null],
    ['not a link', null],
  ])('%s', ([href, shown]) => {
    const url = openableLink(href);
    expect(url ? shownAddress(url) : null).toBe(shown);
  });
});
