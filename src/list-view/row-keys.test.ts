import { expect, test } from 'vitest';
import { rowKeyAction, toggleRange, type RowKey, type RowKeyAction } from './row-keys.ts';

const press = (key: string, chord: Partial<RowKey> = {}): RowKey => ({ key, shiftKey: false, ctrlKey: false, metaKey: false, altKey: false, ...chord });

test.for<[string, RowKey, number, RowKeyAction | null]>([
  ['j moves down', press('j'), 2, { kind: 'focus', index: 3 }],
  ['Down at the last row stays', press('ArrowDown'), 4, { kind: 'focus', index: 4 }],
  ['k at the first row stays', press('k'), 0, { kind: 'focus', index: 0 }],
  ['Home', press('Home'), 3, { kind: 'focus', index: 0 }],
  ['End', press('End'), 1, { kind: 'focus', index: 4 }],
  ['Enter opens', press('Enter'), 1, { kind: 'open' }],
  ['x toggles', press('x'), 1, { kind: 'toggle' }],
  ['Shift+x toggles the range', press('X', { shiftKey: true }), 1, { kind: 'toggle-range' }],
  ['Control+j is left alone', press('j', { ctrlKey: true }), 1, null],
  ['Command+x is left alone', press('x', { metaKey: true }), 1, null],
  ['Option+Down is left alone', press('ArrowDown', { altKey: true }), 1, null],
  ['another key', press('a'), 1, null],
])('%s', ([, key, index, action]) => {
  expect(rowKeyAction(key, index, 5)).toEqual(action);
});

const ids = ['a', 'b', 'c', 'd', 'e'];
test.for<[string, string[], string | null, string, string[], string[]?]>([
  ['selects from the last toggled row down to the pressed one', ['b'], 'b', 'd', ['b', 'c', 'd']],
  ['upwards too', ['d'], 'd', 'b', ['b', 'c', 'd']],
  ['a selected pressed row clears the range', ['a', 'b', 'c', 'd'], 'a', 'c', ['d']],
  ['without a last toggled row, only the pressed row', ['a'], null, 'c', ['a', 'c']],
  ['a last toggled row no longer shown counts as none', [], 'z', 'c', ['c']],
  ['rows that cannot be selected are skipped', [], 'a', 'e', ['a', 'b', 'd', 'e'], ['c']],
])('Shift+x %s', ([, selected, anchor, pressed, expected, locked = []]) => {
  expect([...toggleRange(new Set(selected), ids, anchor, pressed, (id) => !locked.includes(id))].sort()).toEqual(expected);
});
