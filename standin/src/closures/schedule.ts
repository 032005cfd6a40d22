// When a shop's days close: the closing hour, the fiscal year's first month, and whether the
// service closes each day itself.

import type { Db } from '../db/database.ts';
import { REAL_SHOP } from '../routes/legal-identity.ts';

export interface ClosureSchedule {
  closing_hour: number;
  fiscal_year_start_month: number;
  auto_daily_close: boolean;
}

export const DEFAULT_SCHEDULE: ClosureSchedule = { closing_hour: 23, fiscal_year_start_month: 1, auto_daily_close: true };

/** A training twin's days close when its shop's do: it has no schedule of its own. */
export function readSchedule(db: Db, establishmentId: string): ClosureSchedule {
  const row = db.prepare(`SELECT closing_hour, fiscal_year_start_month, auto_daily_close FROM closure_schedules WHERE establishment_id = (${REAL_SHOP})`).get(establishmentId) as
    | { closing_hour: number; fiscal_year_start_month: number; auto_daily_close: number }
    | undefined;
  return row ? { ...row, auto_daily_close: row.auto_daily_close === 1 } : DEFAULT_SCHEDULE;
}

export function writeSchedule(db: Db, establishmentId: string, schedule: ClosureSchedule): void {
  db.prepare(
    `INSERT INTO closure_schedules (establishment_id, closing_hour, fiscal_year_start_month, auto_daily_close) VALUES (?, ?, ?, ?)
     ON CONFLICT (establishment_id) DO UPDATE SET closing_hour = excluded.closing_hour, fiscal_year_start_month = excluded.fiscal_year_start_month,
       auto_daily_close = excluded.auto_daily_close`,
  ).run(establishmentId, schedule.closing_hour, schedule.fiscal_year_start_month, schedule.auto_daily_close ? 1 : 0);
}
