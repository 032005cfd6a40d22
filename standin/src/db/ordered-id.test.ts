import { expect, test } from 'vitest';
import { z } from 'zod';
import { orderedId } from './ordered-id.ts';

test('ids sort in the order they were made: within a millisecond, past 4,096 in one, and when the clock steps back', () => {
  const at = Date.now() + 60_000;
  const made = [
    ...Array.from({ length: 5_000 }, () => orderedId(at)),
    orderedId(at - 10_000),
    orderedId(at + 1),
    ...Array.from({ length: 3 }, () => orderedId()),
  ];
  expect([...made].sort()).toEqual(made);
  expect(new Set(made).size).toBe(made.length);
});

test('an id is a version 7 UUID whose first 48 bits are its millisecond, as UUID checks take it', () => {
  const at = Date.now() + 120_000;
  const id = orderedId(at);
  expect(z.uuid().safeParse(id).success).toBe(true);
  expect(id[14]).toBe('7');
  expect(parseInt(id.slice(0, 8) + id.slice(9, 13), 16)).toBe(at);
});
