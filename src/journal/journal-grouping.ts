import { businessDayOf, entryTime, type JournalEntry } from '@tarvo/caisse-core';
import type { TableGrouping } from '../list-view/DataTable';

const capitalise = (text: string, locale: string) => text.charAt(0).toLocaleUpperCase(locale) + text.slice(1);

/** The journal's rows grouped by the shop's day of their time, under the long date with its first letter upper-cased. */
export function journalDayGrouping(language: string, timeZone: string): TableGrouping<JournalEntry> {
  const dayTitle = new Intl.DateTimeFormat(language, { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' });
  return {
    key: (entry) => businessDayOf(new Date(entryTime(entry)), timeZone),
    label: (day) => capitalise(dayTitle.format(new Date(`${day}T00:00:00Z`)), language),
  };
}
