import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { dayInFigures, longDay } from '../i18n/dates.ts';
import { shopTimeZone } from '../money';
import { storedTraining } from '../services/stored-identity.ts';
import { numberLabelKey, shownNumber, type RowTexts } from './closure-list.ts';
import type { ClosurePerson, ClosureScope } from './closure-types.ts';

const calendarDay = (day: string) => new Date(`${day}T12:00:00Z`);

/** A closure number as this session shows it: the closures of a training session are training documents. */
export const closureNumberText = (closureNumber: number) => shownNumber(closureNumber, storedTraining() !== null);

/** How closures are named in the interface language: titles, dates, numbers and who closed them. */
export function useClosureTexts() {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  return useMemo(() => {
    const timeZone = shopTimeZone();
    const weekday = new Intl.DateTimeFormat(language, { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' });
    const month = new Intl.DateTimeFormat(language, { month: 'long', year: 'numeric', timeZone: 'UTC' });
    const time = new Intl.DateTimeFormat(language, { hour: '2-digit', minute: '2-digit', timeZone });
    const upper = (text: string) => text.charAt(0).toLocaleUpperCase(language) + text.slice(1);
    const title = (scope: ClosureScope, day: string) => {
      if (scope === 'daily') return upper(weekday.format(calendarDay(day)));
      if (scope === 'monthly') return upper(month.format(calendarDay(day)));
      return t('closures.year_title', { date: longDay(calendarDay(day), language) });
    };
    return {
      title,
      longDay: (day: string) => upper(weekday.format(calendarDay(day))),
      rowTexts: (row: { period_type: ClosureScope; business_date: string }): RowTexts => ({ date: dayInFigures(row.business_date, language), title: title(row.period_type, row.business_date) }),
      number: (scope: ClosureScope, closureNumber: number) => t(numberLabelKey(scope), { number: closureNumberText(closureNumber) }),
      closedBy: (closedBy: ClosurePerson | null, closedAt: string) =>
        closedBy
          ? t('closures.closed_by', { time: time.format(new Date(closedAt)), name: `${closedBy.first_name} ${closedBy.last_name}`.trim() })
          : t('closures.closed_automatically', { time: time.format(new Date(closedAt)) }),
    };
  }, [t, language]);
}
