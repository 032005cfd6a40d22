import { expect, test } from 'vitest';
import { saleHandoverKind } from './sale-handover.ts';

const line = (handoverRequired: boolean, quantity: number, returned = 0) => ({ handoverRequired, quantity, returned });

test.each([
  ['a line that requires a hand-over, even all returned', [line(false, 2), line(true, 1, 1)], 'equipment_handover'],
  ['articles still held', [line(false, 2, 1)], 'bike_handover'],
  ['everything returned', [line(false, 2, 2)], null],
  ['no lines', [], null],
])('%s', (_, lines, kind) => {
  expect(saleHandoverKind(lines)).toBe(kind);
});
