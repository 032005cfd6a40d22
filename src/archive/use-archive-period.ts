import { businessDayOf } from '@tarvo/caisse-core';
import { useState } from 'react';
import type { PeriodUpToToday } from '../components';
import { shopTimeZone } from '../money';

/** The days an archive is asked for, in the shop's calendar; today is read once, when the form opens. */
export function useArchivePeriod(initial: (today: string) => { start: string; end: string }): PeriodUpToToday {
  const [today] = useState(() => businessDayOf(new Date(), shopTimeZone()));
  const [start, setStart] = useState(() => initial(today).start);
  const [end, setEnd] = useState(() => initial(today).end);
  return { start, end, today, setStart, setEnd };
}
