import { expect, it } from 'vitest';
import { widenedTo } from './use-linked-selection';

const range = { from: '2026-03-10', to: '2026-03-12', preset: 'this-week' as const };
it.each([
  ['a day inside the period', '2026-03-11', null],
  ['an earlier day', '2026-02-27', { preset: 'custom', from: '2026-02-27', to: '2026-03-12' }],
  ['a later day', '2026-03-20', { preset: 'custom', from: '2026-03-10', to: '2026-03-20' }],
])('a linked entry on %s widens the period to reach it', (_name, day, widened) => {
  expect(widenedTo(range, day)).toEqual(widened);
});
