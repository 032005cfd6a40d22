// The card terminal the stand-in drives in place of the card provider: the shop's readers and the
// payments started on them, each playing the script it was started under (the test control route
// queues scripts; without one a payment succeeds after two polls).

import { randomBytes } from 'node:crypto';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';

/** A payment left open this long on the service's clock ends as `timeout`, as a real reader gives up. */
export const TERMINAL_TIMEOUT_MS = 90_000;

export const TERMINAL_OUTCOMES = ['succeed', 'decline', 'timeout', 'cancel'] as const;
export type TerminalOutcome = (typeof TERMINAL_OUTCOMES)[number];

export interface TerminalScript {
  outcome: TerminalOutcome;
  /** Polls before the outcome shows; `timeout` never ends by polls. */
  polls: number;
  failureCode: string | null;
  /** The start is recorded but its answer never reaches the till. */
  loseAnswer: boolean;
}

const DEFAULT_SCRIPT: TerminalScript = { outcome: 'succeed', polls: 2, failureCode: null, loseAnswer: false };

export type PaymentStatus = 'processing' | 'succeeded' | 'failed' | 'canceled' | 'refunded' | 'timeout';
export type PaymentPurpose = 'sale' | 'caution';

export interface CardPaymentRow {
  id: string;
  establishment_id: string;
  register_id: string;
  reader_id: string;
  purpose: PaymentPurpose;
  amount_cents: number;
  status: PaymentStatus;
  phase: string;
  outcome: TerminalOutcome;
  polls_left: number;
  failure_code: string | null;
  card_brand: string | null;
  card_last4: string | null;
  sale_id: string | null;
  created_at: string;
  ended_at: string | null;
}

export interface ReaderRow {
  id: string;
  establishment_id: string;
  label: string;
  compatible: number;
  status: 'online' | 'offline';
  held_elsewhere: number;
}

/** A reader as a till sees it. */
export interface ReaderView {
  id: string;
  label: string;
  compatible: boolean;
  status: 'online' | 'offline';
  busy: boolean;
  is_this_till_default: boolean;
}

/** Open payments past the reader's limit end as `timeout` before anything reads them. */
function expireOpen(db: Db, establishmentId: string, now: Date): void {
  const limit = new Date(now.getTime() - TERMINAL_TIMEOUT_MS).toISOString();
  db.prepare("UPDATE card_payments SET status = 'timeout', phase = 'done', ended_at = ? WHERE establishment_id = ? AND status = 'processing' AND created_at <= ?").run(
    now.toISOString(),
    establishmentId,
    limit,
  );
}

const busyReaders = (db: Db, establishmentId: string): Set<string> =>
  new Set(
    (db.prepare("SELECT DISTINCT reader_id FROM card_payments WHERE establishment_id = ? AND status = 'processing'").all(establishmentId) as { reader_id: string }[]).map(
      (row) => row.reader_id,
    ),
  );

export function readersOf(db: Db, establishmentId: string, registerId: string, now: Date): ReaderView[] {
  expireOpen(db, establishmentId, now);
  const busy = busyReaders(db, establishmentId);
  const preferred = defaultReaderOf(db, registerId);
  const rows = db.prepare('SELECT * FROM card_readers WHERE establishment_id = ? ORDER BY created_at, id').all(establishmentId) as ReaderRow[];
  return rows.map((row) => ({
    id: row.id,
    label: row.label,
    compatible: row.compatible === 1,
    status: row.status,
    busy: row.held_elsewhere === 1 || busy.has(row.id),
    is_this_till_default: row.id === preferred,
  }));
}

const defaultReaderOf = (db: Db, registerId: string): string | null =>
  (db.prepare('SELECT reader_id FROM card_reader_defaults WHERE register_id = ?').get(registerId) as { reader_id: string } | undefined)?.reader_id ?? null;

/** Makes a reader (or none) this till's default. */
export function setDefaultReader(db: Db, registerId: string, readerId: string | null): void {
  if (readerId === null) db.prepare('DELETE FROM card_reader_defaults WHERE register_id = ?').run(registerId);
  else db.prepare('INSERT INTO card_reader_defaults (register_id, reader_id) VALUES (?, ?) ON CONFLICT (register_id) DO UPDATE SET reader_id = excluded.reader_id').run(registerId, readerId);
}

/** The reader a payment goes to: the one asked for, else the till's default, else the shop's only one. */
function readerFor(readers: readonly ReaderView[], readerId: string | undefined): ReaderView {
  const compatible = readers.filter((reader) => reader.compatible);
  if (compatible.length === 0) throw new ApiError(409, 'READER_NOT_CONFIGURED');
  let reader: ReaderView | undefined;
  if (readerId !== undefined) {
    reader = compatible.find((candidate) => candidate.id === readerId);
    if (!reader) throw new ApiError(404, 'READER_NOT_FOUND', readerId);
  } else {
    const preferred = compatible.find((candidate) => candidate.is_this_till_default);
    if (preferred && !preferred.busy && preferred.status === 'online') reader = preferred;
    else if (!preferred && compatible.length === 1) reader = compatible[0];
    if (!reader) throw new ApiError(409, 'READER_CHOICE_REQUIRED');
  }
  if (reader.status !== 'online') throw new ApiError(409, 'STRIPE_READER_OFFLINE', reader.id);
  if (reader.busy) throw new ApiError(409, 'READER_BUSY', reader.id);
  return reader;
}

function nextScript(db: Db, establishmentId: string): TerminalScript {
  const row = db.prepare('SELECT * FROM card_terminal_scripts WHERE establishment_id = ? ORDER BY id LIMIT 1').get(establishmentId) as
    | { id: number; outcome: TerminalOutcome; polls: number; failure_code: string | null; lose_answer: number }
    | undefined;
  if (!row) return DEFAULT_SCRIPT;
  db.prepare('DELETE FROM card_terminal_scripts WHERE id = ?').run(row.id);
  return { outcome: row.outcome, polls: row.polls, failureCode: row.failure_code, loseAnswer: row.lose_answer === 1 };
}

export function queueScripts(db: Db, establishmentId: string, scripts: readonly TerminalScript[]): void {
  const insert = db.prepare('INSERT INTO card_terminal_scripts (establishment_id, outcome, polls, failure_code, lose_answer) VALUES (?, ?, ?, ?, ?)');
  for (const script of scripts) insert.run(establishmentId, script.outcome, script.polls, script.failureCode, script.loseAnswer ? 1 : 0);
}

export interface ScriptedReader {
  id: string;
  label: string;
  compatible: boolean;
  status: 'online' | 'offline';
  /** Held by a payment outside this shop's tills. */
  busy: boolean;
}

export function putReader(db: Db, establishmentId: string, reader: ScriptedReader, now: Date): void {
  const owner = db.prepare('SELECT establishment_id FROM card_readers WHERE id = ?').get(reader.id) as { establishment_id: string } | undefined;
  if (owner && owner.establishment_id !== establishmentId) throw new ApiError(409, 'READER_OF_ANOTHER_SHOP', reader.id);
  db.prepare(
    `INSERT INTO card_readers (id, establishment_id, label, compatible, status, held_elsewhere, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT (id) DO UPDATE SET label = excluded.label, compatible = excluded.compatible, status = excluded.status, held_elsewhere = excluded.held_elsewhere`,
  ).run(reader.id, establishmentId, reader.label, reader.compatible ? 1 : 0, reader.status, reader.busy ? 1 : 0, now.toISOString());
}

export interface StartedPayment {
  payment: CardPaymentRow;
  loseAnswer: boolean;
}

/** Starts a payment on a reader of the shop: the reader must be free and online. */
export function startPayment(
  db: Db,
  start: { establishmentId: string; registerId: string; readerId?: string; amountCents: number; purpose: PaymentPurpose; now: Date },
): StartedPayment {
  const reader = readerFor(readersOf(db, start.establishmentId, start.registerId, start.now), start.readerId);
  const script = nextScript(db, start.establishmentId);
  const id = `pi_${randomBytes(12).toString('hex')}`;
  db.prepare(
    `INSERT INTO card_payments (id, establishment_id, register_id, reader_id, purpose, amount_cents, status, phase, outcome, polls_left, failure_code, created_at)
     VALUES (?, ?, ?, ?, ?, ?, 'processing', 'waiting', ?, ?, ?, ?)`,
  ).run(id, start.establishmentId, start.registerId, reader.id, start.purpose, start.amountCents, script.outcome, script.polls, script.failureCode, start.now.toISOString());
  return { payment: paymentOf(db, start.establishmentId, id, start.now), loseAnswer: script.loseAnswer };
}

/** A payment of the shop, as it stands now. */
export function paymentOf(db: Db, establishmentId: string, id: string, now: Date): CardPaymentRow {
  expireOpen(db, establishmentId, now);
  const row = db.prepare('SELECT * FROM card_payments WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as CardPaymentRow | undefined;
  if (!row) throw new ApiError(404, 'CARD_PAYMENT_NOT_FOUND', id);
  return row;
}

const ENDS: Record<Exclude<TerminalOutcome, 'timeout'>, { status: PaymentStatus; card: boolean }> = {
  succeed: { status: 'succeeded', card: true },
  decline: { status: 'failed', card: true },
  cancel: { status: 'canceled', card: false },
};

/** One poll: an open payment moves one step along its script. */
export function pollPayment(db: Db, establishmentId: string, id: string, now: Date): CardPaymentRow {
  const payment = paymentOf(db, establishmentId, id, now);
  if (payment.status !== 'processing' || payment.outcome === 'timeout') return payment;
  const left = payment.polls_left - 1;
  if (left > 0) {
    db.prepare("UPDATE card_payments SET polls_left = ?, phase = 'processing' WHERE id = ?").run(left, id);
  } else {
    const end = ENDS[payment.outcome];
    db.prepare("UPDATE card_payments SET polls_left = 0, status = ?, phase = 'done', card_brand = ?, card_last4 = ?, failure_code = ?, ended_at = ? WHERE id = ?").run(
      end.status,
      end.card ? 'visa' : null,
      end.card ? '4242' : null,
      payment.outcome === 'decline' ? (payment.failure_code ?? 'STRIPE_CARD_DECLINED') : null,
      now.toISOString(),
      id,
    );
  }
  return paymentOf(db, establishmentId, id, now);
}

/** The till's cancel: an open payment ends as `canceled`; an ended one stays as it is. */
export function cancelPayment(db: Db, establishmentId: string, registerId: string, id: string, now: Date): void {
  const payment = paymentOf(db, establishmentId, id, now);
  if (payment.register_id !== registerId) throw new ApiError(403, 'CARD_PAYMENT_NOT_THIS_TILL', id);
  if (payment.status !== 'processing') return;
  db.prepare("UPDATE card_payments SET status = 'canceled', phase = 'done', ended_at = ? WHERE id = ?").run(now.toISOString(), id);
}

/** Gives a captured payment that no sale took back to the card, once. */
export function refundPayment(db: Db, establishmentId: string, id: string, now: Date): CardPaymentRow {
  const payment = paymentOf(db, establishmentId, id, now);
  if (payment.status === 'refunded') throw new ApiError(409, 'CARD_PAYMENT_ALREADY_REFUNDED', id);
  if (payment.status !== 'succeeded') throw new ApiError(409, 'CARD_PAYMENT_NOT_CAPTURED', id);
  if (payment.sale_id !== null) throw new ApiError(409, 'CARD_PAYMENT_ATTACHED', id);
  db.prepare("UPDATE card_payments SET status = 'refunded', ended_at = ? WHERE id = ?").run(now.toISOString(), id);
  return paymentOf(db, establishmentId, id, now);
}

/** The till's payment still open, newest first. */
export function pendingOf(db: Db, establishmentId: string, registerId: string, purpose: PaymentPurpose, now: Date): CardPaymentRow | null {
  expireOpen(db, establishmentId, now);
  return (
    (db
      .prepare("SELECT * FROM card_payments WHERE establishment_id = ? AND register_id = ? AND purpose = ? AND status = 'processing' ORDER BY created_at DESC LIMIT 1")
      .get(establishmentId, registerId, purpose) as CardPaymentRow | undefined) ?? null
  );
}

/** Sale payments captured for the shop that no sale took and that were not refunded. */
export function orphansOf(db: Db, establishmentId: string): CardPaymentRow[] {
  return db
    .prepare("SELECT * FROM card_payments WHERE establishment_id = ? AND purpose = 'sale' AND status = 'succeeded' AND sale_id IS NULL ORDER BY created_at")
    .all(establishmentId) as CardPaymentRow[];
}
