import { describe, expect, it } from 'vitest';
import { dayIn, nextDay, startOfDayIn } from './shop-clock.ts';

describe('the shop’s calendar', () => {
  it.each([
    ['2026-01-15', 'Europe/Paris', '2026-01-14T23:00:00.000Z'],
    ['2026-07-15', 'Europe/Paris', '2026-07-14T22:00:00.000Z'],
    // The days the clocks change: midnight is still on the old offset.
    ['2026-03-29', 'Europe/Paris', '2026-03-28T23:00:00.000Z'],
    ['2026-10-25', 'Europe/Paris', '2026-10-24T22:00:00.000Z'],
    ['2026-07-15', 'America/Montreal', '2026-07-15T04:00:00.000Z'],
    ['2026-07-15', 'Africa/Dakar', '2026-07-15T00:00:00.000Z'],
    // Where the clocks jump forward at midnight the day has no midnight: it starts at 01:00.
    ['2026-03-08', 'America/Havana', '2026-03-08T05:00:00.000Z'],
    ['2026-03-29', 'Atlantic/Azores', '2026-03-29T01:00:00.000Z'],
    ['2018-11-04', 'America/Sao_Paulo', '2018-11-04T03:00:00.000Z'],
  ])('%s starts in %s at %s', (day, zone, instant) => {
    expect(startOfDayIn(day, zone).toISOString()).toBe(instant);
    expect(dayIn(new Date(instant), zone)).toBe(day);
    expect(dayIn(new Date(Date.parse(instant) - 1), zone)).not.toBe(day);
  });

  it('counts days across the end of a month and a leap day', () => {
    expect([nextDay('2026-01-31'), nextDay('2028-02-28'), nextDay('2026-12-31')]).toEqual(['2026-02-01', '2028-02-29', '2027-01-01']);
  });
});
