// The days an accounting period covers, as their daily closures sealed them: each closure read from
// the closures chain and the entries it covers read back and checked against their seals and the
// digest the closure holds. A day whose seals fail is kept apart as a defect, never counted.

import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import type { SealedEntry } from '../journal/chain.ts';
import { closingDayOf } from '../closures/calendar.ts';
import { coveredDigestOf, FIGURE_ENTRY_TYPES } from '../closures/engine.ts';
import { readSchedule } from '../closures/schedule.ts';
import { checkSeal, closureByNumber, CLOSURES_CHAIN, type SealedClosure } from '../closures/sealed-closures.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';

export interface Period {
  fromDay: string;
  toDay: string;
}

const day = z.string().regex(/^\d{4}-\d{2}-\d{2}$/).refine((value) => !Number.isNaN(Date.parse(`${value}T00:00:00Z`)) && new Date(`${value}T00:00:00Z`).toISOString().startsWith(value));

export function periodOf(query: URLSearchParams): Period {
  const fromDay = query.get('from_day');
  const toDay = query.get('to_day');
  if (!day.safeParse(fromDay).success || !day.safeParse(toDay).success || toDay! < fromDay!) throw new ApiError(400, 'INVALID_PERIOD');
  return { fromDay: fromDay!, toDay: toDay! };
}

export interface SealedDay {
  closure: SealedClosure;
  entries: SealedEntry[];
}

export interface Defect {
  code: string;
  severity: 'error' | 'warning';
  /** An anomaly the shop should report to support. */
  report: boolean;
  closure_number: number | null;
}

export interface SealedDays {
  days: SealedDay[];
  defects: Defect[];
}

const sealFailure = (error: unknown): string | null =>
  error instanceof ApiError && (error.code === 'JOURNAL_ENTRY_ALTERED' || error.code === 'JOURNAL_ENTRY_MISSING') ? error.code : null;

function coveredEntriesOf(db: Db, closure: SealedClosure): SealedEntry[] {
  const entries = db
    .prepare(
      `SELECT e.* FROM fiscal_closure_entries x JOIN journal_entries e ON e.id = x.journal_entry_id
        WHERE x.closure_id = ? ORDER BY e.occurred_at, e.terminal_id, e.sequence_number`,
    )
    .all(closure.id) as SealedEntry[];
  for (const entry of entries) checkSeal(entry);
  if (coveredDigestOf(entries.map((entry) => entry.entry_hash)) !== closure.payload.covered_digest) throw new ApiError(409, 'JOURNAL_ENTRY_ALTERED', `closure ${closure.payload.closure_number}`);
  return entries;
}

/** The daily closures of the period's business days, oldest first, with the entries each covers. */
export function sealedDaysOf(db: Db, shopId: string, period: Period): SealedDays {
  const numbers = db
    .prepare("SELECT closure_number FROM fiscal_closures WHERE establishment_id = ? AND period_type = 'daily' AND business_date BETWEEN ? AND ? ORDER BY closure_number")
    .all(shopId, period.fromDay, period.toDay) as { closure_number: number }[];
  const days: SealedDay[] = [];
  const defects: Defect[] = [];
  for (const { closure_number: number } of numbers) {
    try {
      const closure = closureByNumber(db, shopId, 'daily', number)!;
      days.push({ closure, entries: coveredEntriesOf(db, closure) });
    } catch (error) {
      const code = sealFailure(error);
      if (code === null) throw error;
      defects.push({ code, severity: 'error', report: true, closure_number: number });
    }
  }
  return { days, defects };
}

/** Takings no daily closure covers yet, of business days up to the period's last: what a file of the period leaves out. */
export function unsealedTakingsOf(db: Db, shopId: string, period: Period): { since_day: string; net_ttc_cents: number } | null {
  const entries = db
    .prepare(
      `SELECT e.* FROM journal_entries e LEFT JOIN fiscal_closure_entries x ON x.journal_entry_id = e.id
        WHERE e.establishment_id = ? AND e.terminal_id <> ? AND x.journal_entry_id IS NULL ORDER BY e.occurred_at`,
    )
    .all(shopId, CLOSURES_CHAIN) as SealedEntry[];
  const { closing_hour: closingHour } = readSchedule(db, shopId);
  const timeZone = shopTimeZone(db, shopId);
  const takings = entries
    .filter((entry) => FIGURE_ENTRY_TYPES.has(entry.entry_type))
    .map((entry) => ({ day: closingDayOf(new Date(entry.occurred_at), closingHour, timeZone), ttc: (JSON.parse(entry.payload) as { total_ttc_cents: number }).total_ttc_cents }))
    .filter((taking) => taking.day <= period.toDay);
  if (takings.length === 0) return null;
  return { since_day: takings[0]!.day, net_ttc_cents: takings.reduce((sum, taking) => sum + taking.ttc, 0) };
}
