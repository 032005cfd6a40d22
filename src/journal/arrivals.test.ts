import { expect, it } from 'vitest';
import { arrivedIds } from './arrivals';

const now = 100_000;
it.each([
  ['two new rows after a fresh change', ['a', 'b'], ['c', 'd', 'a', 'b'], { at: now - 1000 }, 0, ['c', 'd']],
  ['the first list', null, ['a'], { at: now - 1000 }, 0, []],
  ['no change from another till', ['a'], ['b', 'a'], null, 0, []],
  ['a change older than ten seconds', ['a'], ['b', 'a'], { at: now - 10_001 }, 0, []],
  ['a change already used', ['a'], ['b', 'a'], { at: now - 1000 }, now - 1000, []],
  ['six new rows at once', ['a'], ['1', '2', '3', '4', '5', '6', 'a'], { at: now - 1000 }, 0, []],
  ['a list that kept none of its rows', ['a'], ['b'], { at: now - 1000 }, 0, []],
])('%s', (_name, previous, current, event, lastUsedAt, expected) => {
  expect(arrivedIds(previous, current, event, lastUsedAt, now)).toEqual(expected);
});
