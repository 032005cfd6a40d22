import {
  businessDayOf, CHEQUE_STATUSES, chequeDepositBodySchema, chequePatchSchema, chequeRejectionSchema, chequeStatus, countryProfileOf, csvDialect, csvFile, DEPOSIT_BLOCK_CODES,
  depositBlock, formatExportAmount, writeCsv, type ChequeDepositRecord, type ChequeRecord, type ChequeRejectionReason, type CurrencyCode, type ListedCheque,
} from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { csvAttachment } from '../http/attachment.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { appendEntry } from '../journal/chain.ts';
import { attachDocument, documentsOf, UPLOAD_LIMIT } from '../stock/document-routes.ts';
import { tillOf } from './sessions.ts';

const LIST_MAX = 2000;
const DOCUMENT_OWNER = 'cheque_deposit';

interface ChequeRow {
  id: string;
  sale_id: string;
  receipt_number: string | null;
  amount_cents: number;
  number: string | null;
  drawee_bank: string | null;
  drawer_name: string | null;
  depositable_from: string;
  note: string | null;
  deposit_id: string | null;
  deposited_on: string | null;
  rejected_on: string | null;
  rejection_reason: string | null;
  rejection_note: string | null;
  rejection_fee_cents: number | null;
  taken_at: string;
}

type DepositRow = ChequeDepositRecord;

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function shopOfRow(db: Db, establishmentId: string) {
  return db.prepare('SELECT currency, locale, legal_country_code FROM establishments WHERE id = ?').get(establishmentId) as { currency: CurrencyCode; locale: string; legal_country_code: string };
}

const todayOf = (context: RouteContext<unknown>) =>
  businessDayOf(context.services.now(), countryProfileOf(shopOfRow(context.services.db, shopOf(context)).legal_country_code).defaults.timezone);

/**
 * Every payment by cheque of the shop's sales has its cheque record, taken from the sale's own
 * payment (amount, number) and due from the day it was taken.
 */
export function syncCheques(db: Db, establishmentId: string): void {
  const zone = countryProfileOf(shopOfRow(db, establishmentId).legal_country_code).defaults.timezone;
  const missing = db
    .prepare(`SELECT p.id, p.sale_id, p.amount_cents, p.cheque_number, s.created_at FROM sale_payments p JOIN sales s ON s.id = p.sale_id
       WHERE s.establishment_id = ? AND p.method = 'check' AND NOT EXISTS (SELECT 1 FROM cheques c WHERE c.sale_payment_id = p.id)`)
    .all(establishmentId) as { id: string; sale_id: string; amount_cents: number; cheque_number: string | null; created_at: string }[];
  for (const payment of missing) {
    addCheque(db, zone, { establishmentId, lineId: payment.id, saleId: payment.sale_id, amountCents: payment.amount_cents, number: payment.cheque_number, takenAt: payment.created_at });
  }
}

/** A cheque record for a payment line by cheque, due from the day it was taken. */
export function addCheque(db: Db, zone: string, cheque: { establishmentId: string; lineId: string; saleId: string; amountCents: number; number: string | null; takenAt: string }): void {
  db.prepare(`INSERT INTO cheques (id, establishment_id, sale_payment_id, payment_line_id, sale_id, amount_cents, number, depositable_from, taken_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`).run(
    orderedId(Date.parse(cheque.takenAt)), cheque.establishmentId, cheque.lineId, cheque.lineId, cheque.saleId, cheque.amountCents, cheque.number, businessDayOf(new Date(cheque.takenAt), zone), cheque.takenAt,
  );
}

const SELECT = `SELECT c.*, s.receipt_number, d.deposited_on FROM cheques c JOIN sales s ON s.id = c.sale_id LEFT JOIN cheque_deposits d ON d.id = c.deposit_id`;

function present(row: ChequeRow, today: string): ListedCheque {
  // Rental deposits are kept by the rental platform, which this service is not linked to.
  const record: ChequeRecord = {
    id: row.id, number: row.number, drawee_bank: row.drawee_bank, drawer_name: row.drawer_name, depositable_from: row.depositable_from, note: row.note,
    amount_cents: row.amount_cents, sale_id: row.sale_id, receipt_number: row.receipt_number, taken_at: row.taken_at, deposit_id: row.deposit_id,
    deposited_on: row.deposited_on, rejected_on: row.rejected_on, caution_status: null,
  };
  return {
    ...record,
    status: chequeStatus(record, today),
    deposit_block: depositBlock(record, today),
    rejection: row.rejected_on ? { reason: row.rejection_reason as ChequeRejectionReason, note: row.rejection_note, fee_cents: row.rejection_fee_cents ?? 0 } : null,
  };
}

function chequeOf(context: RouteContext<unknown>, id: string): ChequeRow {
  syncCheques(context.services.db, shopOf(context));
  const row = context.services.db.prepare(`${SELECT} WHERE c.id = ? AND c.establishment_id = ? AND c.withdrawn_entry_id IS NULL`).get(id, shopOf(context)) as ChequeRow | undefined;
  if (!row) throw new ApiError(404, 'CHEQUE_NOT_FOUND');
  return row;
}

function listed(context: RouteContext<unknown>) {
  syncCheques(context.services.db, shopOf(context));
  const query = context.query;
  const clauses = ['c.establishment_id = ?', 'c.withdrawn_entry_id IS NULL'];
  const values: unknown[] = [shopOf(context)];
  for (const [name, clause] of [['from', 'c.taken_at >= ?'], ['to', 'c.taken_at < ?']] as const) {
    const text = query.get(name);
    if (text === null) continue;
    if (Number.isNaN(Date.parse(text))) throw new ApiError(400, 'INVALID_PERIOD', name);
    clauses.push(clause);
    values.push(new Date(text).toISOString());
  }
  const depositId = query.get('deposit_id');
  if (depositId !== null) {
    clauses.push('EXISTS (SELECT 1 FROM cheque_deposit_items i WHERE i.cheque_id = c.id AND i.deposit_id = ?)');
    values.push(depositId);
  }
  const status = query.get('status');
  if (status !== null && !(CHEQUE_STATUSES as readonly string[]).includes(status)) throw new ApiError(400, 'INVALID_CHEQUE_STATUS');
  const limit = query.get('limit') === null ? LIST_MAX : Number(query.get('limit'));
  if (!Number.isInteger(limit) || limit < 1 || limit > LIST_MAX) throw new ApiError(400, 'INVALID_LIMIT', `1 to ${LIST_MAX}`);
  const today = todayOf(context);
  const rows = context.services.db.prepare(`${SELECT} WHERE ${clauses.join(' AND ')} ORDER BY c.taken_at DESC, c.id DESC`).all(...values) as ChequeRow[];
  return rows.map((row) => present(row, today)).filter((cheque) => status === null || cheque.status === status).slice(0, limit);
}

const depositOf = (context: RouteContext<unknown>, id: string): DepositRow => {
  const row = context.services.db.prepare('SELECT * FROM cheque_deposits WHERE id = ? AND establishment_id = ?').get(id, shopOf(context)) as DepositRow | undefined;
  if (!row) throw new ApiError(404, 'CHEQUE_DEPOSIT_NOT_FOUND');
  return row;
};

const presentDeposit = (row: DepositRow) => ({
  id: row.id, deposited_on: row.deposited_on, note: row.note, total_cents: row.total_cents, cheque_count: row.cheque_count, reversed_at: row.reversed_at, created_at: row.created_at,
});

/** Seals a slip or its reversal in the chain of the till that records it. */
function sealDeposit(context: RouteContext<unknown>, payload: Record<string, unknown>, totalCents: number) {
  return appendEntry(context.services.db, {
    establishmentId: shopOf(context),
    terminalId: tillOf(context),
    entryType: 'cheque_deposit',
    occurredAt: context.services.now().toISOString(),
    amountTotalCents: totalCents,
    operatorUserId: context.session!.userId,
    payload,
  });
}

const EXPORT_HEADER = ['Reçu le', 'Ticket', 'Numéro', 'Banque', 'Tireur', 'Encaissable le', 'Montant', 'Statut', 'Déposé le', 'Rejeté le', 'Note'];

/** The cheques taken at the shop's tills: their list and edits, deposit slips and their reversal, rejections. */
export const chequeRoutes = [
  route({ method: 'GET', path: '/cheques', access: 'session', permission: 'can_manage_cheques', handle: (context) => ({ body: listed(context) }) }),
  route({
    method: 'GET',
    path: '/cheques/export.csv',
    access: 'session',
    permission: 'can_manage_cheques',
    handle(context) {
      const { currency, locale } = shopOfRow(context.services.db, shopOf(context));
      const dialect = csvDialect(locale);
      const rows = listed(context).map((cheque) => [
        cheque.taken_at, cheque.receipt_number ?? '', cheque.number ?? '', cheque.drawee_bank ?? '', cheque.drawer_name ?? '', cheque.depositable_from,
        formatExportAmount(cheque.amount_cents, currency, dialect.decimalMark), cheque.status, cheque.deposited_on ?? '', cheque.rejected_on ?? '', cheque.note ?? '',
      ]);
      const file = csvFile(writeCsv([EXPORT_HEADER, ...rows], dialect, { trailingEol: true }));
      return csvAttachment(file, 'cheques.csv');
    },
  }),
  route({
    method: 'GET',
    path: '/cheques/deposits',
    access: 'session',
    permission: 'can_manage_cheques',
    handle: (context) => ({
      body: (context.services.db.prepare('SELECT * FROM cheque_deposits WHERE establishment_id = ? ORDER BY created_at DESC, id DESC').all(shopOf(context)) as DepositRow[]).map(presentDeposit),
    }),
  }),
  route({
    method: 'POST',
    path: '/cheques/deposits',
    access: 'session',
    permission: 'can_manage_cheques',
    body: chequeDepositBodySchema,
    handle(context) {
      const db = context.services.db;
      const today = todayOf(context);
      const ids = [...new Set(context.body.cheque_ids)];
      const cheques = ids.map((id) => chequeOf(context, id));
      for (const cheque of cheques) {
        const block = depositBlock(present(cheque, today), today);
        if (block) throw new ApiError(409, DEPOSIT_BLOCK_CODES[block], cheque.id, { cheque_id: cheque.id });
      }
      // The total is the cheques' own amounts, whatever the till believes.
      const total = cheques.reduce((sum, cheque) => sum + cheque.amount_cents, 0);
      const id = orderedId();
      const at = context.services.now().toISOString();
      db.transaction(() => {
        const entry = sealDeposit(context, { deposit_id: id, deposited_on: context.body.deposited_on, cheque_ids: ids, total_cents: total, reverses_deposit_id: null }, total);
        db.prepare(`INSERT INTO cheque_deposits (id, establishment_id, terminal_id, deposited_on, note, total_cents, cheque_count, operator_user_id, journal_entry_id, created_at)
          VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`).run(id, shopOf(context), tillOf(context), context.body.deposited_on, context.body.note || null, total, ids.length, context.session!.userId, entry.id, at);
        for (const chequeId of ids) {
          db.prepare('INSERT INTO cheque_deposit_items (deposit_id, cheque_id) VALUES (?, ?)').run(id, chequeId);
          db.prepare('UPDATE cheques SET deposit_id = ? WHERE id = ?').run(id, chequeId);
        }
      })();
      context.changed('session.changed');
      return { status: 201, body: presentDeposit(depositOf(context, id)) };
    },
  }),
  route({
    method: 'GET',
    path: '/cheques/deposits/:id',
    access: 'session',
    permission: 'can_manage_cheques',
    handle(context) {
      const deposit = depositOf(context, context.params.id!);
      const today = todayOf(context);
      // The slip's cheques as it recorded them, whether it was reversed since or not.
      const rows = context.services.db
        .prepare(`${SELECT} JOIN cheque_deposit_items i ON i.cheque_id = c.id WHERE i.deposit_id = ? ORDER BY c.taken_at, c.id`)
        .all(deposit.id) as ChequeRow[];
      return { body: { ...presentDeposit(deposit), cheques: rows.map((row) => present(row, today)) } };
    },
  }),
  route({
    method: 'POST',
    path: '/cheques/deposits/:id/reverse',
    access: 'session',
    permission: 'can_manage_cheques',
    handle(context) {
      const db = context.services.db;
      const deposit = depositOf(context, context.params.id!);
      if (deposit.reversed_at) throw new ApiError(409, 'CHEQUE_DEPOSIT_ALREADY_REVERSED');
      const members = db.prepare('SELECT c.id, c.rejected_on FROM cheque_deposit_items i JOIN cheques c ON c.id = i.cheque_id WHERE i.deposit_id = ?').all(deposit.id) as { id: string; rejected_on: string | null }[];
      if (members.some((cheque) => cheque.rejected_on)) throw new ApiError(409, 'CHEQUE_DEPOSIT_HAS_REJECTED_CHEQUE');
      const at = context.services.now().toISOString();
      db.transaction(() => {
        const entry = sealDeposit(context, { deposit_id: deposit.id, cheque_ids: members.map((cheque) => cheque.id), total_cents: -deposit.total_cents, reverses_deposit_id: deposit.id }, -deposit.total_cents);
        db.prepare('UPDATE cheque_deposits SET reversed_at = ?, reversal_entry_id = ? WHERE id = ?').run(at, entry.id, deposit.id);
        db.prepare('UPDATE cheques SET deposit_id = NULL WHERE deposit_id = ?').run(deposit.id);
      })();
      context.changed('session.changed');
      return { body: presentDeposit(depositOf(context, deposit.id)) };
    },
  }),
  route({
    method: 'GET',
    path: '/cheques/:id',
    access: 'session',
    permission: 'can_manage_cheques',
    handle: (context) => ({ body: present(chequeOf(context, context.params.id!), todayOf(context)) }),
  }),
  route({
    method: 'PATCH',
    path: '/cheques/:id',
    access: 'session',
    permission: 'can_manage_cheques',
    body: chequePatchSchema,
    handle(context) {
      const cheque = chequeOf(context, context.params.id!);
      if (cheque.rejected_on) throw new ApiError(409, 'CHEQUE_FROZEN_AFTER_REJECTION');
      if (cheque.deposit_id) throw new ApiError(409, 'CHEQUE_FROZEN_AFTER_DEPOSIT');
      const changes = Object.entries(context.body).filter(([, value]) => value !== undefined);
      // The column names come from the schema's own keys, never from the request's text.
      const columns = changes.map(([key]) => `${(['number', 'drawee_bank', 'drawer_name', 'depositable_from', 'note'] as const).find((name) => name === key)!} = ?`);
      if (columns.length > 0) context.services.db.prepare(`UPDATE cheques SET ${columns.join(', ')} WHERE id = ?`).run(...changes.map(([, value]) => value), cheque.id);
      context.changed('session.changed');
      return { body: present(chequeOf(context, cheque.id), todayOf(context)) };
    },
  }),
  route({
    method: 'POST',
    path: '/cheques/:id/reject',
    access: 'session',
    permission: 'can_manage_cheques',
    body: chequeRejectionSchema,
    handle(context) {
      const cheque = chequeOf(context, context.params.id!);
      if (cheque.rejected_on) throw new ApiError(409, 'CHEQUE_ALREADY_REJECTED');
      if (!cheque.deposit_id) throw new ApiError(409, 'CHEQUE_NOT_DEPOSITED');
      const { reason, rejected_on, note, fee_cents } = context.body;
      context.services.db
        .prepare('UPDATE cheques SET rejected_on = ?, rejection_reason = ?, rejection_note = ?, rejection_fee_cents = ? WHERE id = ?')
        .run(rejected_on, reason, note ?? null, fee_cents ?? 0, cheque.id);
      context.changed('session.changed');
      return { body: present(chequeOf(context, cheque.id), todayOf(context)) };
    },
  }),
  route({
    method: 'POST',
    path: '/stock-documents/cheque-deposits/:id',
    access: 'session',
    permission: 'can_manage_cheques',
    upload: { limitBytes: UPLOAD_LIMIT },
    handle(context) {
      depositOf(context, context.params.id!);
      return attachDocument(context, DOCUMENT_OWNER, 'session.changed');
    },
  }),
  route({
    method: 'GET',
    path: '/stock-documents/cheque-deposits/:id',
    access: 'session',
    permission: 'can_manage_cheques',
    handle(context) {
      depositOf(context, context.params.id!);
      return { body: documentsOf(context, DOCUMENT_OWNER) };
    },
  }),
];
