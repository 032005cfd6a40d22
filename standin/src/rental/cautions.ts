import {
  capturedStatus,
  captureRefusal,
  cautionCaptureSchema,
  cautionInputSchema,
  isReleasable,
  type CautionCaptureRequest,
  type CautionRequest,
  type CautionMethod,
  type CautionRecord,
  type CautionStatus,
} from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { recordCashMovement } from '../cash/movements.ts';
import { openSessionOf } from '../cash/sessions.ts';
import { cancelPayment, pollPayment, startPayment, type CardPaymentRow } from '../terminal/scripted-terminal.ts';
import { rentalOrderOf } from './orders.ts';

/** A release or capture of a card hold settles at the card network: the read after the request sees it done. */
type Operation = { kind: 'release' } | { kind: 'capture'; amount_cents: number; nature: string; reason: string };

interface CautionRow {
  id: string;
  order_id: string;
  terminal_id: string;
  method: CautionMethod;
  status: CautionStatus;
  held_cents: number;
  captured_cents: number;
  capture_nature: string | null;
  capture_reason: string | null;
  card_payment_id: string | null;
  cheque_number: string | null;
  cheque_bank: string | null;
  operation: string | null;
  failure_code: string | null;
  taken_at: string;
}

/** Deposits the order still counts on: neither ended nor settled. */
const STANDING: readonly CautionStatus[] = ['pending', 'held', 'capturing', 'active'];

const present = (row: CautionRow): CautionRecord => ({
  id: row.id,
  order_id: row.order_id,
  method: row.method,
  status: row.status,
  held_cents: row.held_cents,
  captured_cents: row.captured_cents,
  taken_at: row.taken_at,
  failure_code: row.failure_code,
});

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function rowOf(db: Db, establishmentId: string, id: string): CautionRow {
  const row = db.prepare('SELECT * FROM cautions WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as CautionRow | undefined;
  if (!row) throw new ApiError(404, 'CAUTION_NOT_FOUND');
  return row;
}

/** Deposits are taken at a till: the one that sent the request. */
function tillOf(context: RouteContext<unknown>): string {
  if (!context.register) throw new ApiError(409, 'NO_REGISTER');
  return context.register.id;
}

/** Cash goes into or out of this till's open drawer. */
function openSessionFor(context: RouteContext<unknown>): { id: string; terminalId: string } {
  const terminalId = tillOf(context);
  const open = openSessionOf(context.services.db, shopOf(context), terminalId);
  if (!open) throw new ApiError(409, 'NO_OPEN_SESSION');
  return { id: open.id, terminalId };
}

function moveCash(context: RouteContext<unknown>, direction: 'in' | 'out', amountCents: number, orderReference: string): void {
  if (amountCents <= 0) return;
  const session = openSessionFor(context);
  recordCashMovement(context, {
    sessionId: session.id, terminalId: session.terminalId, direction, category: 'caution', amountCents, label: orderReference, reverses: null,
  });
}

function update(db: Db, id: string, fields: Partial<Pick<CautionRow, 'status' | 'captured_cents' | 'capture_nature' | 'capture_reason' | 'operation' | 'failure_code'>>): void {
  const names = Object.keys(fields);
  db.prepare(`UPDATE cautions SET ${names.map((name) => `${name} = ?`).join(', ')} WHERE id = ?`).run(...Object.values(fields), id);
}

/** How the card's wait on the terminal ended, for a deposit: held, or failed with the code the till shows. */
function endOfCardWait(payment: CardPaymentRow): Pick<CautionRow, 'status' | 'failure_code'> | null {
  switch (payment.status) {
    case 'processing':
      return null;
    case 'succeeded':
      return { status: 'held', failure_code: null };
    case 'failed':
      return { status: 'failed', failure_code: payment.failure_code === 'STRIPE_CARD_DECLINED' ? 'CAUTION_CARD_DECLINED' : (payment.failure_code ?? 'CAUTION_CARD_DECLINED') };
    case 'canceled':
      return { status: 'canceled', failure_code: 'CAUTION_CANCELED' };
    case 'timeout':
    case 'refunded':
      return { status: 'failed', failure_code: 'READER_ACTION_FAILED' };
  }
}

/**
 * One read of a deposit moves it along: a card still awaited follows its terminal payment, and a
 * release or capture asked of a held card settles at the card network on the read after it was asked.
 */
function advance(context: RouteContext<unknown>, row: CautionRow): CautionRow {
  const db = context.services.db;
  if (row.status === 'pending' && row.card_payment_id) {
    const end = endOfCardWait(pollPayment(db, shopOf(context), row.card_payment_id, context.services.now()));
    if (!end) return row;
    update(db, row.id, end);
  } else if (row.operation) {
    const operation = JSON.parse(row.operation) as Operation;
    if (operation.kind === 'release') {
      update(db, row.id, { status: 'released', operation: null });
    } else {
      update(db, row.id, {
        status: capturedStatus(row.held_cents, operation.amount_cents),
        captured_cents: operation.amount_cents,
        capture_nature: operation.nature,
        capture_reason: operation.reason,
        operation: null,
      });
    }
  } else {
    return row;
  }
  context.changed('caution.changed');
  return rowOf(db, shopOf(context), row.id);
}

function readCaution(context: RouteContext<unknown>, id: string): CautionRow {
  const db = context.services.db;
  return advance(context, rowOf(db, shopOf(context), id));
}

/** The till's picture of the order's deposits must be the service's, so two tills never take the same deposit twice. */
function checkExpectedSet(db: Db, establishmentId: string, orderId: string, expected: readonly string[]): void {
  const standing = (db.prepare(`SELECT id FROM cautions WHERE establishment_id = ? AND order_id = ? AND status IN (${STANDING.map(() => '?').join(', ')})`).all(
    establishmentId,
    orderId,
    ...STANDING,
  ) as { id: string }[]).map((row) => row.id);
  const wanted = new Set(expected);
  if (wanted.size !== standing.length || standing.some((id) => !wanted.has(id))) throw new ApiError(409, 'CAUTION_SET_CHANGED');
}

function take(context: RouteContext<CautionRequest>): CautionRecord {
  const db = context.services.db;
  const input = context.body;
  const establishmentId = shopOf(context);
  const terminalId = tillOf(context);
  const order = rentalOrderOf(db, establishmentId, input.order_id);
  if (!order.has_reservation) throw new ApiError(409, 'CAUTION_ORDER_HAS_NO_RESERVATION');
  const card = input.method === 'card_hold' || input.method === 'card_saved';
  // Practice runs never reach the card network.
  if (card && context.session!.trainingSessionId) throw new ApiError(409, 'CAUTION_METHOD_UNAVAILABLE');
  checkExpectedSet(db, establishmentId, order.id, input.expected_active_caution_ids);
  if (card && db.prepare("SELECT 1 FROM cautions WHERE establishment_id = ? AND order_id = ? AND status = 'pending'").get(establishmentId, order.id)) {
    throw new ApiError(409, 'CAUTION_CARD_PENDING');
  }
  // The card is presented on one of the shop's readers, chosen as for a payment.
  const cardPayment =
    input.method === 'card_hold' || input.method === 'card_saved'
      ? startPayment(db, { establishmentId, registerId: terminalId, readerId: input.reader_id, amountCents: input.amount_cents, purpose: 'caution', now: context.services.now() }).payment
      : null;
  const chequeNumber = input.method === 'cheque' ? input.cheque_number : null;
  const chequeBank = input.method === 'cheque' ? input.cheque_bank || null : null;
  if (
    chequeNumber !== null &&
    db
      .prepare("SELECT 1 FROM cautions WHERE establishment_id = ? AND method = 'cheque' AND status = 'active' AND cheque_number = ? AND COALESCE(cheque_bank, '') = ?")
      .get(establishmentId, chequeNumber, chequeBank ?? '')
  ) {
    throw new ApiError(409, 'CAUTION_CHEQUE_DUPLICATE');
  }
  if (input.method === 'cash') moveCash(context, 'in', input.amount_cents, order.reference);

  const id = orderedId();
  const at = context.services.now().toISOString();
  db.prepare(
    `INSERT INTO cautions (id, establishment_id, order_id, terminal_id, method, status, held_cents, card_payment_id, cheque_number, cheque_bank, mit_consent_version,
       operator_user_id, taken_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id, establishmentId, order.id, terminalId, input.method, card ? 'pending' : 'active', input.amount_cents, cardPayment?.id ?? null, chequeNumber, chequeBank,
    input.method === 'card_saved' ? input.mit_consent_version : null, context.session!.userId, at,
  );
  context.changed('caution.changed');
  return present(rowOf(db, establishmentId, id));
}

/** Hands the deposit back: a card hold through the network (in progress first), cash out of the drawer, a cheque at once. */
function release(context: RouteContext<unknown>): { status: number; body: CautionRecord } {
  const db = context.services.db;
  const row = rowOf(db, shopOf(context), context.params.id!);
  const inProgress = row.operation ? (JSON.parse(row.operation) as Operation) : null;
  if (inProgress?.kind === 'release') return { status: 202, body: present(row) };
  if (!isReleasable(row) || inProgress) throw new ApiError(409, 'CAUTION_NOT_HELD');
  if (row.method === 'cash') moveCash(context, 'out', row.held_cents, rentalOrderOf(db, shopOf(context), row.order_id).reference);
  if (row.status === 'held') {
    update(db, row.id, { operation: JSON.stringify({ kind: 'release' } satisfies Operation) });
    context.changed('caution.changed');
    return { status: 202, body: present(rowOf(db, shopOf(context), row.id)) };
  }
  update(db, row.id, { status: 'released' });
  context.changed('caution.changed');
  return { status: 200, body: present(rowOf(db, shopOf(context), row.id)) };
}

/** Keeps part or all of the deposit; what is not kept goes back to the customer. */
function capture(context: RouteContext<CautionCaptureRequest>): { status: number; body: CautionRecord } {
  const db = context.services.db;
  const { amount_cents: amountCents, nature, reason } = context.body;
  const row = rowOf(db, shopOf(context), context.params.id!);
  const inProgress = row.operation ? (JSON.parse(row.operation) as Operation) : null;
  if (inProgress?.kind === 'capture' && inProgress.amount_cents === amountCents) return { status: 202, body: present(row) };
  if (inProgress) throw new ApiError(409, 'CAUTION_NOT_HELD');
  const refusal = captureRefusal(row, amountCents);
  if (refusal) throw new ApiError(409, refusal);
  if (row.status === 'held') {
    update(db, row.id, { status: 'capturing', operation: JSON.stringify({ kind: 'capture', amount_cents: amountCents, nature, reason } satisfies Operation) });
    context.changed('caution.changed');
    return { status: 202, body: present(rowOf(db, shopOf(context), row.id)) };
  }
  if (row.method === 'cash') moveCash(context, 'out', row.held_cents - amountCents, rentalOrderOf(db, shopOf(context), row.order_id).reference);
  update(db, row.id, { status: capturedStatus(row.held_cents, amountCents), captured_cents: amountCents, capture_nature: nature, capture_reason: reason });
  context.changed('caution.changed');
  return { status: 200, body: present(rowOf(db, shopOf(context), row.id)) };
}

/** Rental deposits of the shop's orders: taken at a till, followed while the card is presented, then released or captured. */
export const cautionRoutes = [
  route({
    method: 'GET',
    path: '/cautions/pending',
    access: 'session',
    permission: 'can_take_caution',
    handle(context) {
      const orderId = context.query.get('order_id');
      const found = context.services.db
        .prepare(`SELECT id FROM cautions WHERE establishment_id = ? AND terminal_id = ? AND status = 'pending' ${orderId === null ? '' : 'AND order_id = ?'} ORDER BY taken_at DESC LIMIT 1`)
        .get(shopOf(context), tillOf(context), ...(orderId === null ? [] : [orderId])) as { id: string } | undefined;
      if (!found) return { status: 204 };
      return { body: present(rowOf(context.services.db, shopOf(context), found.id)) };
    },
  }),
  route({
    method: 'GET',
    path: '/cautions/:id',
    access: 'session',
    permission: 'can_take_caution',
    handle: (context) => ({ body: present(readCaution(context, context.params.id!)) }),
  }),
  route({
    method: 'POST',
    path: '/cautions',
    access: 'session',
    permission: 'can_take_caution',
    idempotent: true,
    body: cautionInputSchema,
    handle: (context) => ({ status: 201, body: take(context) }),
  }),
  route({
    method: 'POST',
    path: '/cautions/:id/cancel',
    access: 'session',
    permission: 'can_take_caution',
    handle(context) {
      const db = context.services.db;
      const row = rowOf(db, shopOf(context), context.params.id!);
      if (row.status !== 'pending') throw new ApiError(409, 'CAUTION_NOT_PENDING');
      if (row.card_payment_id) cancelPayment(db, shopOf(context), tillOf(context), row.card_payment_id, context.services.now());
      update(db, row.id, { status: 'canceled', failure_code: 'CAUTION_CANCELED' });
      context.changed('caution.changed');
      return { body: present(rowOf(db, shopOf(context), row.id)) };
    },
  }),
  route({ method: 'POST', path: '/cautions/:id/release', access: 'session', permission: 'can_take_caution', handle: release }),
  route({ method: 'POST', path: '/cautions/:id/capture', access: 'session', permission: 'can_capture_caution', body: cautionCaptureSchema, handle: capture }),
];
