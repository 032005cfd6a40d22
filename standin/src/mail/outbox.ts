// The scripted outbox: the stand-in delivers no mail. A send is queued, then moves on the service's
// clock as a provider would report it (sent after a moment, delivered a little later), unless a
// test moved it by hand, after which the clock leaves it where it was put.

import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';

export type SendStatus = 'queued' | 'retrying' | 'sent' | 'delivered' | 'bounced' | 'failed';

/** When a queued send reads as handed to the provider, then as delivered. */
export const SENT_AFTER_MS = 2_000;
export const DELIVERED_AFTER_MS = 6_000;

export type EmailDocumentKind = 'receipt' | 'refund_receipt' | 'product_documents' | 'signed_copy' | 'stored_value_card' | 'invoice';

export interface MailedDocument {
  establishmentId: string;
  kind: EmailDocumentKind;
  id: string;
}

export interface SendRecord {
  id: string;
  status: SendStatus;
  recipient: string;
  error_code: number | null;
  created_at: string;
}

export const recipientKey = (address: string) => address.trim().toLowerCase();

const RECORD = 'id, status, recipient, error_code, created_at';
const OF_DOCUMENT = 'establishment_id = @establishmentId AND document_kind = @kind AND document_id = @id';

/** Moves the document's unscripted sends along the clock. */
function advance(db: Db, now: Date, document: MailedDocument): void {
  const step = db.prepare(
    `UPDATE email_sends SET status = @to, updated_at = @at
      WHERE ${OF_DOCUMENT} AND scripted = 0 AND status IN (SELECT value FROM json_each(@from)) AND created_at <= @before`,
  );
  const at = now.toISOString();
  const before = (ms: number) => new Date(now.getTime() - ms).toISOString();
  step.run({ ...document, to: 'delivered', from: '["queued","sent"]', before: before(DELIVERED_AFTER_MS), at });
  step.run({ ...document, to: 'sent', from: '["queued"]', before: before(SENT_AFTER_MS), at });
}

/** The document's sends, newest first. */
export function sendsOf(db: Db, now: Date, document: MailedDocument): SendRecord[] {
  advance(db, now, document);
  return db.prepare(`SELECT ${RECORD} FROM email_sends WHERE ${OF_DOCUMENT} ORDER BY created_at DESC, rowid DESC`).all(document) as SendRecord[];
}

/** A send of the document to this mailbox that has not reached the provider yet. */
export function sendOnItsWay(db: Db, now: Date, document: MailedDocument, recipient: string): SendRecord | undefined {
  advance(db, now, document);
  return db
    .prepare(`SELECT ${RECORD} FROM email_sends WHERE ${OF_DOCUMENT} AND recipient_key = @key AND status IN ('queued', 'retrying') ORDER BY created_at DESC LIMIT 1`)
    .get({ ...document, key: recipientKey(recipient) }) as SendRecord | undefined;
}

/** The distinct mailboxes the document was sent to since this instant. */
export function recipientsSince(db: Db, document: MailedDocument, since: Date): string[] {
  const rows = db
    .prepare(`SELECT DISTINCT recipient_key FROM email_sends WHERE ${OF_DOCUMENT} AND created_at >= @since`)
    .all({ ...document, since: since.toISOString() }) as { recipient_key: string }[];
  return rows.map((row) => row.recipient_key);
}

export interface OutgoingMail {
  recipient: string;
  subject: string;
  html: string;
}

export function queueSend(db: Db, now: Date, document: MailedDocument, mail: OutgoingMail): SendRecord {
  const record: SendRecord = { id: randomUUID(), status: 'queued', recipient: mail.recipient, error_code: null, created_at: now.toISOString() };
  db.prepare(
    `INSERT INTO email_sends (id, establishment_id, document_kind, document_id, recipient, recipient_key, subject, body_html, status, created_at, updated_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'queued', ?, ?)`,
  ).run(record.id, document.establishmentId, document.kind, document.id, mail.recipient, recipientKey(mail.recipient), mail.subject, mail.html, record.created_at, record.created_at);
  return record;
}

/** Puts a send of the shop where a test wants it; the clock moves it no further. */
export function scriptSend(db: Db, now: Date, establishmentId: string, sendId: string, status: SendStatus, errorCode: number | null): SendRecord {
  const changed = db
    .prepare('UPDATE email_sends SET status = ?, error_code = ?, scripted = 1, updated_at = ? WHERE id = ? AND establishment_id = ?')
    .run(status, errorCode, now.toISOString(), sendId, establishmentId);
  if (changed.changes === 0) throw new ApiError(404, 'SEND_NOT_FOUND');
  return db.prepare(`SELECT ${RECORD} FROM email_sends WHERE id = ?`).get(sendId) as SendRecord;
}
