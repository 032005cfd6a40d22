// The shop's closing days: a day ends at the closing hour in the shop's time zone, and what is
// sold after that hour counts for the next day.

import { businessDayOf, nextDay, startOfDayIn } from '@tarvo/caisse-core';

const HOUR_MS = 3_600_000;

const hourIn = (instant: Date, timeZone: string) =>
  Number(new Intl.DateTimeFormat('en-GB', { timeZone, hour: '2-digit', hourCycle: 'h23' }).format(instant));

/**
 * The instant the business day `day` closes: its closing hour on the shop's clock, or the next
 * midnight for hour 0. On the days the clocks change, counting the hours from midnight is an hour
 * off; the wall clock's hour at that guess says by how much.
 */
export function closingInstantOf(day: string, closingHour: number, timeZone: string): Date {
  if (closingHour === 0) return startOfDayIn(nextDay(day), timeZone);
  const guess = startOfDayIn(day, timeZone).getTime() + closingHour * HOUR_MS;
  const drift = ((hourIn(new Date(guess), timeZone) - closingHour + 36) % 24) - 12;
  return new Date(guess - drift * HOUR_MS);
}

/** The business day an instant counts for. */
export function closingDayOf(instant: Date, closingHour: number, timeZone: string): string {
  const local = businessDayOf(instant, timeZone);
  return instant < closingInstantOf(local, closingHour, timeZone) ? local : nextDay(local);
}

/** The last business day whose closing hour has passed at `instant`. */
export function lastEndedDayOf(instant: Date, closingHour: number, timeZone: string): string {
  const current = closingDayOf(instant, closingHour, timeZone);
  return new Date(Date.parse(`${current}T00:00:00Z`) - 86_400_000).toISOString().slice(0, 10);
}
