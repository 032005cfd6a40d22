// The sealed journal as the till reads it: the entries of a period, newest first, with who wrote
// them, on which till, and the cash session they belong to.

import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { csvAttachment } from '../http/attachment.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { parsedQuery } from '../tradeIns/register.ts';
import { journalCsv } from './export-csv.ts';
import { saleEntryFieldsReader } from './sale-entry-fields.ts';
import { refundListingFieldsOf } from '../refunds/journal-fields.ts';
import { refundEntryCorrectionFieldsOf } from '../refunds/leg-corrections.ts';
import { sessionListingFieldsOf } from '../cash/session-entry-fields.ts';
import { exportQueryFilter, journalExportQuerySchema, matchesJournalFilter } from '@tarvo/caisse-core';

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
  cash_session_id: string | null;
  payload: string;
}

/** The period and limit a journal request asks for. */
export function periodOf(query: URLSearchParams) {
  const parsed = periodSchema.safeParse({ from: query.get('from'), to: query.get('to'), terminal_id: query.get('terminal_id') });
  if (!parsed.success) throw new ApiError(400, 'INVALID_PERIOD');
  const limit = query.has('limit') ? Number(query.get('limit')) : MAX_ENTRIES;
  if (!Number.isInteger(limit) || limit < 1 || limit > MAX_ENTRIES) throw new ApiError(400, 'INVALID_LIMIT');
  return { ...parsed.data, limit };
}

export type ListedEntry = ReturnType<typeof entryOf>;

/** Cash movements are sealed as one type with their direction; the journal names each direction's type. */
const MOVEMENT_TYPE: Readonly<Record<string, string>> = { in: 'cash_in', out: 'cash_out', bank_deposit: 'bank_deposit' };
const listedType = (row: EntryRow, payload: { direction?: string }) =>
  (row.entry_type === 'cash_movement' && payload.direction && MOVEMENT_TYPE[payload.direction]) || row.entry_type;

const entryOf = (db: Db, row: EntryRow, saleFields: ReturnType<typeof saleEntryFieldsReader>) => {
  const payload = JSON.parse(row.payload) as { receipt_number?: string; direction?: string; refund_receipt_number?: string; entry_cash_session_id?: string | null };
  return {
    id: row.id,
    sequence_number: row.sequence_number,
    terminal_id: row.terminal_id,
    terminal_label: row.terminal_label,
    terminal_is_system: false,
    entry_type: listedType(row, payload),
    origin: 'retail' as const,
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
    ...refundListingFieldsOf(row.entry_type, payload),
    ...sessionListingFieldsOf(row.entry_type, row.cash_session_id),
    payload,
    ...saleFields(row),
    ...refundEntryCorrectionFieldsOf(db, { id: row.id, entry_type: row.entry_type, cash_session_id: payload.entry_cash_session_id ?? null }),
  };
};

const ENTRY_SELECT = `SELECT e.id, e.sequence_number, e.terminal_id, r.label AS terminal_label, e.entry_type, e.occurred_at, e.amount_total_cents,
     e.operator_user_id, u.first_name AS operator_first_name, u.last_name AS operator_last_name, e.entry_hash, e.sale_id,
     s.opening_entry_id, s.closing_entry_id, s.variance_entry_id, e.cash_session_id, e.payload
   FROM journal_entries e
   LEFT JOIN registers r ON r.id = e.terminal_id
   LEFT JOIN users u ON u.id = e.operator_user_id
   LEFT JOIN cash_sessions s ON s.id = e.cash_session_id`;

/** The entries of a shop (or of a training twin) in a period, newest first, as the journal lists them. */
export function periodEntries(db: Db, establishmentId: string, period: { from: string; to: string; terminal_id?: string | null | undefined; limit: number }) {
  const rows = db
    .prepare(
      `${ENTRY_SELECT}
       WHERE e.establishment_id = ? AND e.occurred_at >= ? AND e.occurred_at <= ? AND (? IS NULL OR e.terminal_id = ?)
       ORDER BY e.occurred_at DESC, e.sequence_number DESC
       LIMIT ?`,
    )
    .all(establishmentId, new Date(period.from).toISOString(), new Date(period.to).toISOString(), period.terminal_id ?? null, period.terminal_id ?? null, period.limit) as EntryRow[];
  const saleFields = saleEntryFieldsReader(db);
  return rows.map((row) => entryOf(db, row, saleFields));
}

/** One entry of the shop, by its own id or by the sale it seals. */
function oneEntry(db: Db, establishmentId: string, column: 'id' | 'sale_id', id: string) {
  const row = db.prepare(`${ENTRY_SELECT} WHERE e.establishment_id = ? AND e.${column} = ? AND e.entry_type = COALESCE(?, e.entry_type)`).get(establishmentId, id, column === 'sale_id' ? 'sale' : null) as
    | EntryRow
    | undefined;
  if (!row) throw new ApiError(404, 'ENTRY_NOT_FOUND');
  return entryOf(db, row, saleEntryFieldsReader(db));
}

/** The refunds of a sale of the shop, oldest first. */
function saleRefundEntries(db: Db, establishmentId: string, saleId: string) {
  const saleFields = saleEntryFieldsReader(db);
  const rows = db.prepare(`${ENTRY_SELECT} JOIN sale_refunds f ON f.journal_entry_id = e.id WHERE f.establishment_id = ? AND f.sale_id = ? ORDER BY e.occurred_at, e.id`).all(establishmentId, saleId) as EntryRow[];
  return rows.map((row) => entryOf(db, row, saleFields));
}

export const journalRoutes = [
  route({
    method: 'GET',
    path: '/journal',
    access: 'session',
    permission: 'can_view_journal',
    handle: ({ services, session, query }) => ({ body: periodEntries(services.db, session!.establishmentId, periodOf(query)) }),
  }),
  route({
    method: 'GET',
    path: '/journal/export.csv',
    access: 'session',
    permission: 'can_export_journal',
    handle({ services, session, query }) {
      const shop = session!.establishmentId;
      const parsed = parsedQuery(journalExportQuerySchema, query);
      const filter = exportQueryFilter(parsed);
      const entries = periodEntries(services.db, shop, { ...parsed, limit: Number.MAX_SAFE_INTEGER }).filter((entry) => matchesJournalFilter(entry, filter));
      const file = journalCsv(services.db, shop, entries);
      return csvAttachment(file, 'journal.csv');
    },
  }),
  route({
    method: 'GET',
    path: '/journal/by-sale/:id',
    access: 'session',
    permission: 'can_view_journal',
    handle: ({ services, session, params }) => ({
      body: { ...oneEntry(services.db, session!.establishmentId, 'sale_id', params.id!), refunds: saleRefundEntries(services.db, session!.establishmentId, params.id!) },
    }),
  }),
  route({
    method: 'GET',
    path: '/journal/:id',
    access: 'session',
    permission: 'can_view_journal',
    handle: ({ services, session, params }) => ({ body: oneEntry(services.db, session!.establishmentId, 'id', params.id!) }),
  }),
];
