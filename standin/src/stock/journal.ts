import { documentExpectedReasons, isStockMovementReason, movementSources, type JournalSortField, type StockMovementRecord } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import type { MovementRow } from './ledger.ts';

interface JoinedRow extends MovementRow {
  product_name: string;
  variant_label: string | null;
  operator_name: string | null;
  documents_count: number;
  value_cents: number;
  tracks_units: number;
}

const expectsDocument = new Set<string>(documentExpectedReasons);
const documentReasonList = documentExpectedReasons.map((reason) => `'${reason}'`).join(', ');

// What a movement is worth in stock: its signed quantity at the purchase cost (HT).
const VALUE_SQL = 'm.quantity_delta * COALESCE(m.unit_cost_cents, p.purchase_price_cents, 0)';
const FROM = `
  FROM stock_movements m
  JOIN products p ON p.id = m.product_id
  LEFT JOIN product_variants v ON v.id = m.variant_id`;

const SELECT = `
  SELECT m.*, p.name AS product_name, v.label AS variant_label, p.tracks_units AS tracks_units,
    NULLIF(TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')), '') AS operator_name,
    (SELECT COUNT(*) FROM stock_documents d
      WHERE d.owner_kind = 'movement' AND d.owner_id = m.id AND d.detached_at IS NULL) AS documents_count,
    ${VALUE_SQL} AS value_cents
  ${FROM}
  LEFT JOIN users u ON u.id = m.operator_user_id`;

// A movement still waits for its document while it expects one, has none and stands (not undone).
const PENDING = `(m.reason IN (${documentReasonList}) AND m.reverses_id IS NULL AND m.reversed_by_id IS NULL
  AND NOT EXISTS (SELECT 1 FROM stock_documents d WHERE d.owner_kind = 'movement' AND d.owner_id = m.id AND d.detached_at IS NULL))`;

function present(row: JoinedRow): StockMovementRecord {
  const pending = expectsDocument.has(row.reason) && row.documents_count === 0 && !row.reverses_id && !row.reversed_by_id;
  return {
    id: row.id,
    product_id: row.product_id,
    product_name: row.product_name,
    variant_id: row.variant_id,
    variant_label: row.variant_label,
    quantity_delta: row.quantity_delta,
    direction: row.direction,
    reason: row.reason,
    source: row.source,
    stock_before: row.stock_before,
    stock_after: row.stock_after,
    opened_tracking: row.opened_tracking === 1,
    comment: row.comment,
    unit_cost_cents: row.unit_cost_cents,
    beneficiary_customer_id: row.beneficiary_customer_id,
    given_unit_value_ttc_cents: row.given_unit_value_ttc_cents,
    best_before: row.best_before,
    operator_user_id: row.operator_user_id,
    operator_name: row.operator_name,
    terminal_id: row.terminal_id,
    reverses_id: row.reverses_id,
    reversed_by_id: row.reversed_by_id,
    created_at: row.created_at,
    value_cents: row.value_cents,
    document_expected: expectsDocument.has(row.reason),
    documents_count: row.documents_count,
    pending_document: pending,
    can_reverse: reversalRefusal(row) === null,
    can_reverse_tracked_units: false,
  };
}

/** Why a movement cannot be undone from the journal, or null when it can. */
export function reversalRefusal(row: Pick<MovementRow, 'reversed_by_id' | 'reverses_id' | 'source'> & { tracks_units: number }): string | null {
  if (row.reversed_by_id) return 'MOVEMENT_ALREADY_REVERSED';
  if (row.reverses_id) return 'MOVEMENT_IS_REVERSAL';
  if (row.tracks_units) return 'TRACKED_COUNTER_IS_DERIVED';
  // Sales, receipts, inventories and the rest are undone by their own records, never from here.
  if (row.source !== 'manual') return 'MOVEMENT_NOT_REVERSIBLE';
  return null;
}

export function findMovement(db: Db, establishmentId: string, id: string): StockMovementRecord | null {
  const row = db.prepare(`${SELECT} WHERE m.establishment_id = ? AND m.id = ?`).get(establishmentId, id) as JoinedRow | undefined;
  return row ? present(row) : null;
}

export interface JournalQuery {
  where: string;
  values: unknown[];
  order: string;
}

// Sort fields and directions name fixed SQL; nothing the caller typed is pasted into a statement.
const SORT_SQL: Record<JournalSortField, string> = {
  date: 'm.created_at',
  quantity: 'ABS(m.quantity_delta)',
  article: 'p.name COLLATE NOCASE',
  value: 'ABS(value_cents)',
};
const DIR_SQL = { asc: 'ASC', desc: 'DESC' } as const;

function instant(query: URLSearchParams, name: 'from' | 'to'): string | null {
  const text = query.get(name);
  if (text === null || text === '') return null;
  const time = Date.parse(text);
  if (!/^\d{4}-\d{2}-\d{2}/.test(text) || Number.isNaN(time)) throw new ApiError(400, 'INVALID_PERIOD', name);
  return new Date(time).toISOString();
}

function list(query: URLSearchParams, name: string, known: (value: string) => boolean, code: string): string[] {
  const text = query.get(name);
  if (!text) return [];
  const items = [...new Set(text.split(',').map((item) => item.trim()).filter(Boolean))];
  const unknown = items.find((item) => !known(item));
  if (unknown !== undefined) throw new ApiError(400, code, unknown);
  return items;
}

const likePattern = (text: string) => `%${text.replace(/[\\%_]/g, (char) => `\\${char}`)}%`;

/** The journal's filters as a WHERE clause with bound values, and its order. */
export function journalQuery(establishmentId: string, query: URLSearchParams, options: { periodRequired?: boolean } = {}): JournalQuery {
  const clauses = ['m.establishment_id = ?'];
  const values: unknown[] = [establishmentId];
  const from = instant(query, 'from');
  const to = instant(query, 'to');
  if (options.periodRequired && (from === null || to === null)) throw new ApiError(400, 'PERIOD_REQUIRED');
  if (from !== null) clauses.push('m.created_at >= ?'), values.push(from);
  if (to !== null) clauses.push('m.created_at <= ?'), values.push(to);

  const direction = query.get('direction');
  if (direction) {
    if (direction !== 'in' && direction !== 'out') throw new ApiError(400, 'INVALID_DIRECTION');
    clauses.push('m.direction = ?'), values.push(direction);
  }
  const reasons = list(query, 'reasons', isStockMovementReason, 'INVALID_REASON');
  if (reasons.length) clauses.push(`m.reason IN (${reasons.map(() => '?').join(', ')})`), values.push(...reasons);
  const sources = list(query, 'sources', (item) => (movementSources as readonly string[]).includes(item), 'INVALID_SOURCE');
  if (sources.length) clauses.push(`m.source IN (${sources.map(() => '?').join(', ')})`), values.push(...sources);

  for (const [parameter, column] of [['product_id', 'm.product_id'], ['operator_user_id', 'm.operator_user_id'], ['terminal_id', 'm.terminal_id']] as const) {
    const wanted = query.get(parameter);
    if (wanted) clauses.push(`${column} = ?`), values.push(wanted);
  }
  const search = query.get('q')?.trim();
  if (search) {
    const pattern = likePattern(search);
    clauses.push("(p.name LIKE ? ESCAPE '\\' OR v.label LIKE ? ESCAPE '\\' OR m.comment LIKE ? ESCAPE '\\' OR p.reference LIKE ? ESCAPE '\\' OR p.barcode = ? OR v.barcode = ?)");
    values.push(pattern, pattern, pattern, pattern, search, search);
  }
  const pending = query.get('pending_document');
  if (pending === 'true') clauses.push(PENDING);
  else if (pending !== null && pending !== 'false') throw new ApiError(400, 'INVALID_PENDING_DOCUMENT');

  const sortName = query.get('sort') ?? 'date';
  if (!Object.hasOwn(SORT_SQL, sortName)) throw new ApiError(400, 'INVALID_SORT');
  const dirName = query.get('dir') ?? 'desc';
  if (!Object.hasOwn(DIR_SQL, dirName)) throw new ApiError(400, 'INVALID_SORT_DIRECTION');
  const dir = DIR_SQL[dirName as keyof typeof DIR_SQL];
  return { where: clauses.join(' AND '), values, order: `${SORT_SQL[sortName as JournalSortField]} ${dir}, m.created_at ${dir}, m.id ${dir}` };
}

export function journalPage(db: Db, journal: JournalQuery, page: { limit: number; offset: number }): { items: StockMovementRecord[]; total: number } {
  const rows = db
    .prepare(`${SELECT} WHERE ${journal.where} ORDER BY ${journal.order} LIMIT ? OFFSET ?`)
    .all(...journal.values, page.limit, page.offset) as JoinedRow[];
  const { total } = db
    .prepare(`SELECT COUNT(*) AS total ${FROM} WHERE ${journal.where}`)
    .get(...journal.values) as { total: number };
  return { items: rows.map(present), total };
}

export function journalRows(db: Db, journal: JournalQuery, cap: number): StockMovementRecord[] {
  return (db.prepare(`${SELECT} WHERE ${journal.where} ORDER BY ${journal.order} LIMIT ?`).all(...journal.values, cap) as JoinedRow[]).map(present);
}

export interface ReasonTotal {
  reason: string;
  direction: 'in' | 'out';
  movements: number;
  quantity: number;
  value_cents: number;
}

/** Totals per reason and direction of the movements the filters keep; quantities and values unsigned. */
export function journalTotals(db: Db, journal: JournalQuery): ReasonTotal[] {
  return db
    .prepare(
      `SELECT m.reason AS reason, m.direction AS direction, COUNT(*) AS movements, SUM(ABS(m.quantity_delta)) AS quantity,
        SUM(ABS(${VALUE_SQL})) AS value_cents ${FROM} WHERE ${journal.where}
       GROUP BY m.reason, m.direction ORDER BY m.direction, m.reason`,
    )
    .all(...journal.values) as ReasonTotal[];
}
