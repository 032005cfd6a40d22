// The closures of a scope as the closures screen lists them, newest first, with who closed them.

import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { closureByNumber, type ClosureKind, type SealedClosure } from './sealed-closures.ts';

const MAX_ROWS = 400;
const day = z.string().regex(/^\d{4}-\d{2}-\d{2}$/);

export interface Person {
  id: string;
  first_name: string;
  last_name: string;
  avatar_hue: number;
}

/** A person as lists show them; the avatar's hue as the keypad derives it when none was chosen. */
export function personOf(db: Db, userId: string | null): Person | null {
  if (!userId) return null;
  const row = db.prepare('SELECT id, first_name, last_name, COALESCE(avatar_hue, (abs(unicode(id)) * 47) % 360) AS avatar_hue FROM users WHERE id = ?').get(userId) as Person | undefined;
  return row ?? null;
}

export interface ListFilter {
  fromDay: string | null;
  toDay: string | null;
  closedBy: string | null;
}

/** The list's filters; only the daily scope is filtered. */
export function listFilterOf(kind: ClosureKind, query: URLSearchParams): ListFilter {
  if (kind !== 'daily') return { fromDay: null, toDay: null, closedBy: null };
  const fromDay = query.get('from_day');
  const toDay = query.get('to_day');
  if ((fromDay !== null && !day.safeParse(fromDay).success) || (toDay !== null && !day.safeParse(toDay).success) || (fromDay && toDay && toDay < fromDay)) {
    throw new ApiError(400, 'INVALID_PERIOD');
  }
  const closedBy = query.get('closed_by');
  if (closedBy !== null && closedBy !== 'automatic' && !z.string().uuid().safeParse(closedBy).success) throw new ApiError(400, 'INVALID_OPERATOR_ID');
  return { fromDay, toDay, closedBy };
}

export const rowOf = (db: Db, closure: SealedClosure) => {
  const { payload } = closure;
  const ht = payload.fiscal.vat_by_rate.reduce((sum, row) => sum + row.ht_cents, 0);
  const vat = payload.fiscal.vat_by_rate.reduce((sum, row) => sum + row.vat_cents, 0);
  return {
    id: closure.id,
    closure_number: payload.closure_number,
    period_type: payload.period_type,
    business_date: payload.business_date,
    ticket_count: payload.fiscal.ticket_count,
    closed_by: personOf(db, closure.closedBy),
    closed_at: closure.closedAt,
    ht_cents: ht,
    vat_cents: vat,
    net_ttc_cents: payload.fiscal.net_ttc_cents,
  };
};

export function listClosures(db: Db, establishmentId: string, kind: ClosureKind, filter: ListFilter) {
  const where = `establishment_id = ? AND period_type = ? AND (? IS NULL OR business_date >= ?) AND (? IS NULL OR business_date <= ?)`;
  const bounds = [establishmentId, kind, filter.fromDay, filter.fromDay, filter.toDay, filter.toDay];
  const closers = db.prepare(`SELECT DISTINCT closed_by FROM fiscal_closures WHERE ${where} AND closed_by IS NOT NULL`).all(...bounds) as { closed_by: string }[];
  const automatic = db.prepare(`SELECT 1 FROM fiscal_closures WHERE ${where} AND closed_by IS NULL LIMIT 1`).get(...bounds);
  const byCloser = filter.closedBy === null ? '' : filter.closedBy === 'automatic' ? ' AND closed_by IS NULL' : ' AND closed_by = ?';
  const numbers = db
    .prepare(`SELECT closure_number FROM fiscal_closures WHERE ${where}${byCloser} ORDER BY closure_number DESC LIMIT ?`)
    .all(...bounds, ...(filter.closedBy && filter.closedBy !== 'automatic' ? [filter.closedBy] : []), MAX_ROWS + 1) as { closure_number: number }[];
  const rows = numbers.slice(0, MAX_ROWS).map(({ closure_number }) => rowOf(db, closureByNumber(db, establishmentId, kind, closure_number)!));
  return {
    rows,
    closers: closers.map((row) => personOf(db, row.closed_by)).filter((person) => person !== null),
    has_automatic: automatic !== undefined,
    truncated: numbers.length > MAX_ROWS,
  };
}

