import { CASH_DIRECTIONS, cancelRefusal, cashMovementInputSchema, cashMovementRegularisationSchema, currentValues, csvDialect, csvFile, formatExportAmount, writeCsv, type CashMovementRecord, type CurrencyCode } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { csvAttachment } from '../http/attachment.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { appendEntry } from '../journal/chain.ts';
import { attachDocument, documentsOf, UPLOAD_LIMIT } from '../stock/document-routes.ts';
import { openSessionOf, tillOf } from './sessions.ts';
import { recordExport } from '../journal/export-events.ts';

const LIST_MAX = 2000;
const LIST_DEFAULT = 200;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const DOCUMENT_OWNER = 'cash_movement';

interface MovementRow {
  id: string;
  terminal_id: string;
  cash_session_id: string;
  direction: CashMovementRecord['direction'];
  category: CashMovementRecord['category'];
  amount_cents: number;
  label: string | null;
  supplier_invoice_id: string | null;
  reverses_movement_id: string | null;
  reversed_by_movement_id: string | null;
  session_closed_at: string | null;
  regularisation: string | null;
  operator_user_id: string | null;
  operator_name: string | null;
  terminal_label: string | null;
  created_at: string;
}

const SELECT = `SELECT m.*, s.closed_at AS session_closed_at, r.id AS reversed_by_movement_id,
    (SELECT json_object('amount_cents', g.amount_cents, 'label', g.label) FROM cash_movement_regularisations g WHERE g.movement_id = m.id
      ORDER BY g.created_at DESC, g.id DESC LIMIT 1) AS regularisation,
    NULLIF(TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')), '') AS operator_name, t.label AS terminal_label
  FROM cash_movements m
  JOIN cash_sessions s ON s.id = m.cash_session_id
  LEFT JOIN cash_movements r ON r.reverses_movement_id = m.id
  LEFT JOIN users u ON u.id = m.operator_user_id
  LEFT JOIN registers t ON t.id = m.terminal_id`;

function present(row: MovementRow): CashMovementRecord {
  return {
    id: row.id,
    amount_cents: row.amount_cents,
    direction: row.direction,
    category: row.category,
    label: row.label,
    cash_session_id: row.cash_session_id,
    session_closed_at: row.session_closed_at,
    supplier_payment: row.supplier_invoice_id ? { invoice_id: row.supplier_invoice_id } : null,
    reverses_movement_id: row.reverses_movement_id,
    reversed_by_movement_id: row.reversed_by_movement_id,
    regularisation: row.regularisation ? (JSON.parse(row.regularisation) as CashMovementRecord['regularisation']) : null,
    operator_user_id: row.operator_user_id,
    operator_name: row.operator_name,
    terminal_id: row.terminal_id,
    terminal_label: row.terminal_label,
    created_at: row.created_at,
  };
}

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function movementOf(db: Db, establishmentId: string, id: string): MovementRow {
  const row = db.prepare(`${SELECT} WHERE m.id = ? AND m.establishment_id = ?`).get(id, establishmentId) as MovementRow | undefined;
  if (!row) throw new ApiError(404, 'CASH_MOVEMENT_NOT_FOUND');
  return row;
}

/** The list's filters, each checked: instants, a direction, ids, a bounded page. */
function listQuery(establishmentId: string, query: URLSearchParams): { where: string; values: unknown[]; limit: number } {
  const clauses = ['m.establishment_id = ?'];
  const values: unknown[] = [establishmentId];
  const instant = (name: 'from' | 'to') => {
    const text = query.get(name);
    if (text === null) return;
    if (Number.isNaN(Date.parse(text))) throw new ApiError(400, 'INVALID_PERIOD', name);
    clauses.push(name === 'from' ? 'm.created_at >= ?' : 'm.created_at < ?');
    values.push(new Date(text).toISOString());
  };
  instant('from');
  instant('to');
  const direction = query.get('direction');
  if (direction !== null) {
    if (!(CASH_DIRECTIONS as readonly string[]).includes(direction)) throw new ApiError(400, 'INVALID_CASH_DIRECTION');
    clauses.push('m.direction = ?');
    values.push(direction);
  }
  for (const [name, column] of [['terminal_id', 'm.terminal_id'], ['operator_id', 'm.operator_user_id']] as const) {
    const id = query.get(name);
    if (id === null) continue;
    if (!UUID.test(id)) throw new ApiError(400, 'INVALID_ID', name);
    clauses.push(`${column} = ?`);
    values.push(id);
  }
  const limit = query.get('limit') === null ? LIST_DEFAULT : Number(query.get('limit'));
  if (!Number.isInteger(limit) || limit < 1 || limit > LIST_MAX) throw new ApiError(400, 'INVALID_LIMIT', `1 to ${LIST_MAX}`);
  return { where: clauses.join(' AND '), values, limit };
}

function listed(db: Db, establishmentId: string, query: URLSearchParams): CashMovementRecord[] {
  const { where, values, limit } = listQuery(establishmentId, query);
  const rows = db.prepare(`${SELECT} WHERE ${where} ORDER BY m.created_at DESC, m.id DESC LIMIT ?`).all(...values, limit) as MovementRow[];
  return rows.map(present);
}

/** Writes a movement and seals it in the till's chain, in one transaction. */
export function recordCashMovement(
  context: RouteContext<unknown>,
  movement: { sessionId: string; terminalId: string; direction: string; category: string; amountCents: number; label: string | null; reverses: string | null },
): CashMovementRecord {
  const db = context.services.db;
  const id = orderedId();
  const at = context.services.now().toISOString();
  db.transaction(() => {
    const entry = appendEntry(db, {
      establishmentId: shopOf(context),
      terminalId: movement.terminalId,
      entryType: 'cash_movement',
      occurredAt: at,
      amountTotalCents: movement.amountCents,
      operatorUserId: context.session!.userId,
      cashSessionId: movement.sessionId,
      payload: {
        movement_id: id,
        direction: movement.direction,
        category: movement.category,
        amount_cents: movement.amountCents,
        label: movement.label,
        reverses_movement_id: movement.reverses,
      },
    });
    db.prepare(
      `INSERT INTO cash_movements (id, establishment_id, terminal_id, cash_session_id, direction, category, amount_cents, label, reverses_movement_id,
         operator_user_id, journal_entry_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(id, shopOf(context), movement.terminalId, movement.sessionId, movement.direction, movement.category, movement.amountCents, movement.label, movement.reverses, context.session!.userId, entry.id, at);
  })();
  context.changed('session.changed');
  return present(movementOf(db, shopOf(context), id));
}

const EXPORT_HEADER = ['Date', 'Sens', 'Catégorie', 'Libellé', 'Montant', 'Annule', 'Annulé par', 'Employé'];

function exportCsv(db: Db, establishmentId: string, movements: CashMovementRecord[]) {
  const { currency, locale } = db.prepare('SELECT currency, locale FROM establishments WHERE id = ?').get(establishmentId) as { currency: CurrencyCode; locale: string };
  const dialect = csvDialect(locale);
  const rows = movements.map((movement) => [
    movement.created_at,
    movement.direction,
    movement.category,
    movement.label ?? '',
    formatExportAmount(movement.amount_cents, currency, dialect.decimalMark),
    movement.reverses_movement_id ?? '',
    movement.reversed_by_movement_id ?? '',
    movement.operator_name ?? '',
  ]);
  return csvFile(writeCsv([EXPORT_HEADER, ...rows], dialect, { trailingEol: true }));
}

/** Cash movements of the shop's drawers: recording, the list and its export, cancelling once, and their documents. */
export const cashMovementRoutes = [
  route({
    method: 'GET',
    path: '/cash-movements',
    access: 'session',
    permission: 'can_manage_cash',
    handle: (context) => ({ body: listed(context.services.db, shopOf(context), context.query) }),
  }),
  route({
    method: 'GET',
    path: '/cash-movements/export.csv',
    access: 'session',
    permission: 'can_manage_cash',
    handle(context) {
      const query = new URLSearchParams(context.query);
      if (!query.has('limit')) query.set('limit', String(LIST_MAX));
      const movements = listed(context.services.db, shopOf(context), query);
      const file = exportCsv(context.services.db, shopOf(context), movements);
      recordExport(context, 'cash_movements_csv', movements.length);
      return csvAttachment(file, 'mouvements-caisse.csv');
    },
  }),
  route({
    method: 'GET',
    path: '/cash-movements/:id',
    access: 'session',
    permission: 'can_manage_cash',
    handle: (context) => ({ body: present(movementOf(context.services.db, shopOf(context), context.params.id!)) }),
  }),
  route({
    method: 'POST',
    path: '/cash-movements',
    access: 'session',
    permission: 'can_manage_cash',
    idempotent: true,
    body: cashMovementInputSchema,
    handle(context) {
      const terminalId = tillOf(context);
      const open = openSessionOf(context.services.db, shopOf(context), terminalId);
      if (!open) throw new ApiError(409, 'NO_OPEN_SESSION');
      const { body } = context;
      const movement = recordCashMovement(context, {
        sessionId: open.id, terminalId, direction: body.direction, category: body.category, amountCents: body.amount_cents, label: body.label ?? null, reverses: null,
      });
      return { status: 201, body: movement };
    },
  }),
  route({
    method: 'POST',
    path: '/cash-movements/:id/reverse',
    access: 'session',
    permission: 'can_manage_cash',
    handle(context) {
      const db = context.services.db;
      const original = present(movementOf(db, shopOf(context), context.params.id!));
      const refusal = cancelRefusal(original);
      if (refusal) throw new ApiError(409, refusal);
      // The opposite movement goes into the same drawer, so only the till that holds it may cancel.
      const open = openSessionOf(db, shopOf(context), tillOf(context));
      if (open?.id !== original.cash_session_id) throw new ApiError(409, 'CASH_MOVEMENT_OTHER_TERMINAL');
      const reversal = recordCashMovement(context, {
        sessionId: open.id, terminalId: open.terminal_id, direction: original.direction, category: original.category, amountCents: original.amount_cents, label: original.label, reverses: original.id,
      });
      return { status: 201, body: reversal };
    },
  }),
  route({
    method: 'POST',
    path: '/cash-movements/:id/regularisations',
    access: 'session',
    body: cashMovementRegularisationSchema,
    handle(context) {
      if (context.session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
      const db = context.services.db;
      const movement = present(movementOf(db, shopOf(context), context.params.id!));
      if (movement.category === 'caution') throw new ApiError(409, 'CASH_MOVEMENT_IS_CAUTION');
      if (movement.supplier_payment) throw new ApiError(409, 'CASH_MOVEMENT_IS_SUPPLIER_PAYMENT');
      if (movement.reverses_movement_id || movement.reversed_by_movement_id) throw new ApiError(409, 'CASH_MOVEMENT_ALREADY_REVERSED');
      if (movement.session_closed_at === null) throw new ApiError(409, 'CASH_MOVEMENT_REGULARISATION_SESSION_STILL_OPEN');
      const { previous, next, reason } = context.body;
      const current = currentValues(movement);
      // The correction starts from what the owner saw: another correction made since, or figures
      // the movement never had, are refused and the till reads the movement again.
      if (previous.amount_cents !== current.amount_cents || (previous.label || null) !== current.label) {
        throw new ApiError(409, movement.regularisation ? 'CASH_MOVEMENT_ALREADY_REGULARISED' : 'REGULARISATION_STALE');
      }
      const label = next.label || null;
      if (current.label !== null && label === null) throw new ApiError(400, 'CASH_LABEL_REQUIRED');
      if (next.amount_cents === current.amount_cents && label === current.label) throw new ApiError(409, 'CASH_MOVEMENT_REGULARISATION_UNCHANGED');
      const at = context.services.now().toISOString();
      db.transaction(() => {
        const entry = appendEntry(db, {
          establishmentId: shopOf(context),
          terminalId: movement.terminal_id,
          entryType: 'correction',
          occurredAt: at,
          amountTotalCents: next.amount_cents - current.amount_cents,
          operatorUserId: context.session!.userId,
          cashSessionId: movement.cash_session_id,
          payload: {
            correction_kind: 'cash_movement_regularisation',
            movement_id: movement.id,
            direction: movement.direction,
            previous_amount_cents: current.amount_cents,
            previous_label: current.label,
            amount_cents: next.amount_cents,
            label,
            reason,
          },
        });
        db.prepare(`INSERT INTO cash_movement_regularisations (id, movement_id, previous_amount_cents, previous_label, amount_cents, label, reason, operator_user_id, journal_entry_id, created_at)
          VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`).run(orderedId(), movement.id, current.amount_cents, current.label, next.amount_cents, label, reason, context.session!.userId, entry.id, at);
      })();
      context.changed('session.changed');
      return { status: 201, body: present(movementOf(db, shopOf(context), movement.id)) };
    },
  }),
  route({
    method: 'POST',
    path: '/stock-documents/cash-movements/:id',
    access: 'session',
    permission: 'can_manage_cash',
    upload: { limitBytes: UPLOAD_LIMIT },
    handle(context) {
      movementOf(context.services.db, shopOf(context), context.params.id!);
      return attachDocument(context, DOCUMENT_OWNER, 'session.changed');
    },
  }),
  route({
    method: 'GET',
    path: '/stock-documents/cash-movements/:id',
    access: 'session',
    permission: 'can_manage_cash',
    handle(context) {
      movementOf(context.services.db, shopOf(context), context.params.id!);
      return { body: documentsOf(context, DOCUMENT_OWNER) };
    },
  }),
];
