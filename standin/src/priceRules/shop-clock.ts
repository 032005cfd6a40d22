// The shop's calendar: its business day and the instant a day starts, in the shop's time zone.

import { countryProfileOf } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';

export function shopTimeZone(db: Db, establishmentId: string): string {
  const row = db.prepare('SELECT legal_country_code FROM establishments WHERE id = ?').get(establishmentId) as { legal_country_code: string } | undefined;
  return countryProfileOf(row?.legal_country_code ?? '').defaults.timezone;
}

// The same days as the till reads them: the business day of an instant, the instant a day starts.
export { businessDayOf as dayIn, nextDay, startOfDayIn } from '@tarvo/caisse-core';
