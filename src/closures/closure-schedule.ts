/** The closure schedule form: its values before the first load, and when it holds a change. */
import type { ClosureSchedule } from './closure-types.ts';

export const SCHEDULE_DEFAULTS: ClosureSchedule = { closing_hour: 23, fiscal_year_start_month: 1, auto_daily_close: true };

export const scheduleDirty = (loaded: ClosureSchedule, draft: ClosureSchedule) =>
  loaded.closing_hour !== draft.closing_hour || loaded.fiscal_year_start_month !== draft.fiscal_year_start_month || loaded.auto_daily_close !== draft.auto_daily_close;

/** Only the three fields the service takes, whatever else the reply held. */
export const scheduleOf = (reply: ClosureSchedule): ClosureSchedule => ({
  closing_hour: reply.closing_hour,
  fiscal_year_start_month: reply.fiscal_year_start_month,
  auto_daily_close: reply.auto_daily_close,
});
