// A formatter costs far more to build than to use: one per time zone, built once.
function formatterPer(locale: string, options: Intl.DateTimeFormatOptions): (timeZone: string) => Intl.DateTimeFormat {
  const built = new Map<string, Intl.DateTimeFormat>();
  return (timeZone) => {
    let formatter = built.get(timeZone);
    if (!formatter) {
      formatter = new Intl.DateTimeFormat(locale, { ...options, timeZone });
      built.set(timeZone, formatter);
    }
    return formatter;
  };
}

// The Canadian English format is the ISO one.
const dayFormatter = formatterPer('en-CA', { year: 'numeric', month: '2-digit', day: '2-digit' });
const partsFormatter = formatterPer('en-US', { hourCycle: 'h23', year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric' });

/** The shop's business day (`YYYY-MM-DD`) that an instant falls on in its time zone. */
export function businessDayOf(instant: Date, timeZone: string): string {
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

/**
 * The instant a calendar day (`YYYY-MM-DD`) starts in a time zone: its local midnight, or where the
 * gap ends when the clocks jump forward at midnight (the day then has no midnight).
 */
export function startOfDayIn(day: string, timeZone: string): Date {
  const midnightUtc = Date.parse(`${day}T00:00:00Z`);
  // The offset at the guessed instant can differ from the offset at midnight across a change of hour; a second pass settles it.
  let instant = midnightUtc - offsetMinutesAt(new Date(midnightUtc), timeZone) * 60_000;
  instant = midnightUtc - offsetMinutesAt(new Date(instant), timeZone) * 60_000;
  while (businessDayOf(new Date(instant), timeZone) < day) instant += 15 * 60_000;
  while (businessDayOf(new Date(instant - 1), timeZone) === day) instant -= 15 * 60_000;
  return new Date(instant);
}

/** The day after a calendar day. */
export function nextDay(day: string): string {
  return new Date(Date.parse(`${day}T00:00:00Z`) + 86_400_000).toISOString().slice(0, 10);
}
