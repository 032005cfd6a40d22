import { expect, test } from 'vitest';
import { topWithMoves } from './counter-figures.ts';

const ranking = (...keys: string[]) => keys.map((key) => ({ key }));

test.for<[string, string[], string[] | undefined, (string | number | null)[]]>([
  ['up, down, unchanged and new', ['b', 'a', 'c', 'd'], ['a', 'b', 'c'], [1, -1, 0, 'new']],
  ['no comparison, no moves', ['a', 'b'], undefined, [null, null]],
  ['a climb of two places past a fall', ['c', 'a'], ['a', 'b', 'c'], [2, -1]],
])('%s', ([, current, compared, moves]) => {
  const top = topWithMoves(ranking(...current), compared && ranking(...compared), 4);
  expect(top.map(({ move }) => (move === null ? null : move.kind === 'new' ? 'new' : move.places))).toEqual(moves);
});

test('only the first entries are ranked', () => {
  expect(topWithMoves(ranking('a', 'b', 'c'), [], 2)).toHaveLength(2);
});
