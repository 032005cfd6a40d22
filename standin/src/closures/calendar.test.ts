import { describe, expect, test } from 'vitest';
import { closingDayOf, closingInstantOf, lastEndedDayOf } from './calendar.ts';

const PARIS = 'Europe/Paris';

describe('the shop’s closing days', () => {
  test.each([
    ['a winter day', '2026-12-14', 23, '2026-12-14T22:00:00.000Z'],
    ['a summer day', '2026-07-14', 23, '2026-07-14T21:00:00.000Z'],
    ['the day the clocks go forward', '2026-03-29', 23, '2026-03-29T21:00:00.000Z'],
    ['the day the clocks go back', '2026-10-25', 20, '2026-10-25T19:00:00.000Z'],
    ['a day closed at midnight', '2026-12-14', 0, '2026-12-14T23:00:00.000Z'],
  ])('close %s at the closing hour on the shop’s clock', (_case, day, hour, instant) => {
    expect(closingInstantOf(day, hour, PARIS).toISOString()).toBe(instant);
  });

  test('count what is sold after the closing hour for the next day', () => {
    expect(closingDayOf(new Date('2026-12-14T21:59:59Z'), 23, PARIS)).toBe('2026-12-14');
    expect(closingDayOf(new Date('2026-12-14T22:00:00Z'), 23, PARIS)).toBe('2026-12-15');
    expect(closingDayOf(new Date('2026-12-14T22:59:59Z'), 0, PARIS)).toBe('2026-12-14');
    expect(lastEndedDayOf(new Date('2026-12-14T22:00:00Z'), 23, PARIS)).toBe('2026-12-14');
    expect(lastEndedDayOf(new Date('2026-12-14T21:59:59Z'), 23, PARIS)).toBe('2026-12-13');
  });
});
