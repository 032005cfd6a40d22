import { expect, test } from 'vitest';
import { periodUpToTodayValid } from './PeriodFields';

const today = '2026-12-14';
test.for([
  ['one day, today', '2026-12-14', '2026-12-14', true],
  ['a month up to yesterday', '2026-11-01', '2026-12-13', true],
  ['no first day', '', '2026-12-13', false],
  ['no last day', '2026-12-01', '', false],
  ['the first day after the last', '2026-12-10', '2026-12-09', false],
  ['a last day after today', '2026-12-01', '2026-12-15', false],
] as const)('a period is valid with both days, in order, up to today: %s', ([, start, end, valid]) => {
  expect(periodUpToTodayValid({ start, end, today })).toBe(valid);
});
