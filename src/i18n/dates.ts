/** A day written out in the interface's language, e.g. "2 mars 2026". */
export const longDay = (at: Date | string, language: string) =>
  new Intl.DateTimeFormat(language, { day: 'numeric', month: 'long', year: 'numeric' }).format(new Date(at));

type DayPart = 'day' | 'month' | 'year';

/** How the language writes a day in figures: the order of its parts and the sign between them. */
function dayPattern(language: string): { order: DayPart[]; separator: string } {
  const parts = new Intl.DateTimeFormat(language, { day: '2-digit', month: '2-digit', year: 'numeric', timeZone: 'UTC' }).formatToParts(new Date(Date.UTC(2026, 10, 23)));
  const order = parts.filter((part): part is Intl.DateTimeFormatPart & { type: DayPart } => ['day', 'month', 'year'].includes(part.type)).map((part) => part.type);
  return { order, separator: parts.find((part) => part.type === 'literal')?.value ?? '/' };
}

/** A calendar day (`YYYY-MM-DD`) in figures as the language writes it ("23/11/2026", "11/23/2026", "23.11.2026"). */
export function dayInFigures(day: string, language: string): string {
  const [year, month, date] = day.split('-');
  const values: Record<DayPart, string> = { year: year!, month: month!, day: date! };
  const { order, separator } = dayPattern(language);
  return order.map((part) => values[part]).join(separator);
}

/** A day typed in the language's order, with any sign between the figures; null when it names no real day. */
export function dayFromFigures(text: string, language: string): string | null {
  const figures = text.trim().split(/\D+/).filter(Boolean);
  if (figures.length !== 3) return null;
  const { order } = dayPattern(language);
  const value = (part: DayPart) => Number(figures[order.indexOf(part)]);
  const year = value('year') < 100 ? 2000 + value('year') : value('year');
  const [month, date] = [value('month'), value('day')];
  const at = new Date(Date.UTC(year, month - 1, date));
  if (year < 1900 || year > 2999 || at.getUTCMonth() !== month - 1 || at.getUTCDate() !== date) return null;
  return at.toISOString().slice(0, 10);
}
