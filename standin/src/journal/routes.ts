// The sealed journal as the till reads it: the entries of a period, newest first, with who wrote
// them, on which till, and the cash session they belong to.

import { z } from 'zod';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';

const MAX_ENTRIES = 5000;

const isoTime = z.string().datetime({ offset: true });
const periodSchema = z.object({
  from: isoTime,
  to: isoTime,
  terminal_id: z.string().uuid().nullish(),
});

interface EntryRow {
  id: string;
  sequence_number: number;
  terminal_id: string;
  terminal_label: string | null;
  entry_type: string;
  occurred_at: string;
  amount_total_cents: number;
  operator_user_id: string | null;
  operator_first_name: string | null;
  operator_last_name: string | null;
  entry_hash: string;
  sale_id: string | null;
  opening_entry_id: string | null;
  closing_entry_id: string | null;
  variance_entry_id: string | null;
  payload: string;
}

function periodOf(query: URLSearchParams) {
  const parsed = periodSchema.safeParse({ from: query.get('from'), to: query.get('to'), terminal_id: query.get('terminal_id') });
  if (!parsed.success) throw new ApiError(400, 'INVALID_PERIOD');
  const limit = query.has('limit') ? Number(query.get('limit')) : MAX_ENTRIES;
  if (!Number.isInteger(limit) || limit < 1 || limit > MAX_ENTRIES) throw new ApiError(400, 'INVALID_LIMIT');
  return { ...parsed.data, limit };
}

const entryOf = (row: EntryRow) => {
  const payload = JSON.parse(row.payload) as { receipt_number?: string };
  return {
    id: row.id,
    sequence_number: row.sequence_number,
    terminal_id: row.terminal_id,
    terminal_label: row.terminal_label,
    terminal_is_system: false,
    entry_type: row.entry_type,
    origin: 'retail',
    occurred_at: row.occurred_at,
    created_at: row.occurred_at,
    amount_total_cents: row.amount_total_cents,
    operator_user_id: row.operator_user_id,
    operator_first_name: row.operator_first_name,
    operator_last_name: row.operator_last_name,
    entry_hash: row.entry_hash,
    sale_id: row.sale_id,
    sale_receipt_number: row.sale_id ? (payload.receipt_number ?? null) : null,
    cash_session: { opening_entry_id: row.opening_entry_id, closing_entry_id: row.closing_entry_id, variance_entry_id: row.variance_entry_id },
    payload,
  };
};

export const journalRoutes = [
  route({
    method: 'GET',
    path: '/journal',
    access: 'session',
    permission: 'can_view_journal',
    handle({ services, session, query }) {
      const period = periodOf(query);
      const rows = services.db
        .prepare(
          `SELECT e.id, e.sequence_number, e.terminal_id, r.label AS terminal_label, e.entry_type, e.occurred_at, e.amount_total_cents,
             e.operator_user_id, u.first_name AS operator_first_name, u.last_name AS operator_last_name, e.entry_hash, e.sale_id,
             s.opening_entry_id, s.closing_entry_id, s.variance_entry_id, e.payload
           FROM journal_entries e
           LEFT JOIN registers r ON r.id = e.terminal_id
           LEFT JOIN users u ON u.id = e.operator_user_id
           LEFT JOIN cash_sessions s ON s.id = e.cash_session_id
           WHERE e.establishment_id = ? AND e.occurred_at >= ? AND e.occurred_at <= ? AND (? IS NULL OR e.terminal_id = ?)
           ORDER BY e.occurred_at DESC, e.sequence_number DESC
           LIMIT ?`,
        )
        .all(
          session!.establishmentId,
          new Date(period.from).toISOString(),
          new Date(period.to).toISOString(),
          period.terminal_id ?? null,
          period.terminal_id ?? null,
          period.limit,
        ) as EntryRow[];
      return { body: rows.map(entryOf) };
    },
  }),
];
