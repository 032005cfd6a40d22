// The shop's calendar: its business day and the instant a day starts, in the shop's time zone.

import { countryProfileOf } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';

export function shopTimeZone(db: Db, establishmentId: string): string {
  const row = db.prepare('SELECT legal_country_code FROM establishments WHERE id = ?').get(establishmentId) as { legal_country_code: string } | undefined;
  return countryProfileOf(row?.legal_country_code ?? '').defaults.timezone;
}

// A formatter costs far more to build than to use: one per time zone, built once.
function formatterPer(options: Intl.DateTimeFormatOptions & { locale: string }): (timeZone: string) => Intl.DateTimeFormat {
  const built = new Map<string, Intl.DateTimeFormat>();
  return (timeZone) => {
    let formatter = built.get(timeZone);
    if (!formatter) {
      formatter = new Intl.DateTimeFormat(options.locale, { ...options, timeZone });
      built.set(timeZone, formatter);
    }
    return formatter;
  };
}

// The Canadian English format is the ISO one.
const dayFormatter = formatterPer({ locale: 'en-CA', year: 'numeric', month: '2-digit', day: '2-digit' });
const partsFormatter = formatterPer({ locale: 'en-US', hourCycle: 'h23', year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric' });

/** The calendar day (YYYY-MM-DD) an instant falls on in a time zone. */
export function dayIn(instant: Date, timeZone: string): string {
  return dayFormatter(timeZone).format(instant);
}

function offsetMinutesAt(instant: Date, timeZone: string): number {
  const parts = Object.fromEntries(
    partsFormatter(timeZone)
      .formatToParts(instant)
      .map((part) => [part.type, Number(part.value)]),
  );
  const asUtc = Date.UTC(parts.year!, parts.month! - 1, parts.day!, parts.hour!, parts.minute!, parts.second!);
  return Math.round((asUtc - Math.floor(instant.getTime() / 1000) * 1000) / 60_000);
}

/** The instant a calendar day starts in a time zone (its local midnight). */
export function startOfDayIn(day: string, timeZone: string): Date {
  const midnightUtc = Date.parse(`${day}T00:00:00Z`);
  // The offset at the guessed instant can differ from the offset at midnight across a change of hour; a second pass settles it.
  let instant = midnightUtc - offsetMinutesAt(new Date(midnightUtc), timeZone) * 60_000;
  instant = midnightUtc - offsetMinutesAt(new Date(instant), timeZone) * 60_000;
  return new Date(instant);
}

/** The day after a calendar day. */
export function nextDay(day: string): string {
  return new Date(Date.parse(`${day}T00:00:00Z`) + 86_400_000).toISOString().slice(0, 10);
}
