// The one writer of signature evidence, and its reading as the till lists it.

import type { SignatureKind, SignatureRecordBody } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { fullName } from '../routes/accounts.ts';
import type { DocumentReadiness } from '../documents/readiness.ts';

export interface EvidenceRow {
  id: string;
  establishment_id: string;
  kind: SignatureKind;
  subject_id: string;
  outcome: SignatureRecordBody['outcome'];
  snapshot_hash: string;
  revision: number | null;
  signer_name: string | null;
  guardian_name: string | null;
  method: string | null;
  channel: string | null;
  png: Buffer | null;
  image_erased: number;
  operator_user_id: string;
  created_at: string;
}

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

/** The image's bytes when the text is strict base64 of a PNG (signature and header chunk) within the budget. */
export function pngOf(base64: string, maxBytes: number): Buffer {
  if (!/^[A-Za-z0-9+/]+={0,2}$/.test(base64) || base64.length % 4 !== 0) throw new ApiError(422, 'SIGNATURE_IMAGE_INVALID');
  const bytes = Buffer.from(base64, 'base64');
  if (bytes.length > maxBytes) throw new ApiError(422, 'SIGNATURE_IMAGE_TOO_LARGE', String(maxBytes));
  const header = bytes.subarray(8, 16).toString('latin1');
  if (bytes.length < 33 || !bytes.subarray(0, 8).equals(PNG_SIGNATURE) || header !== '\u0000\u0000\u0000\rIHDR') throw new ApiError(422, 'SIGNATURE_IMAGE_INVALID');
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  if (width === 0 || height === 0) throw new ApiError(422, 'SIGNATURE_IMAGE_INVALID');
  return bytes;
}

export function evidenceOfShop(db: Db, establishmentId: string, id: string): EvidenceRow {
  const row = db.prepare('SELECT * FROM signature_evidences WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as EvidenceRow | undefined;
  if (!row) throw new ApiError(404, 'SIGNATURE_NOT_FOUND');
  return row;
}

/** Evidence of the subject, newest first. */
export function evidencesOf(db: Db, establishmentId: string, kind: SignatureKind, subjectId: string): EvidenceRow[] {
  return db
    .prepare('SELECT * FROM signature_evidences WHERE establishment_id = ? AND kind = ? AND subject_id = ? ORDER BY created_at DESC, rowid DESC')
    .all(establishmentId, kind, subjectId) as EvidenceRow[];
}

export const isSignedRow = (row: Pick<EvidenceRow, 'outcome'>) => row.outcome === 'signed' || row.outcome === 'signed_on_paper';

export interface NewEvidence {
  body: SignatureRecordBody;
  establishmentId: string;
  operatorUserId: string;
  snapshotHash: string;
  revision: number | null;
  png: Buffer | null;
  at: Date;
}

/** Records the evidence; a subject already signed (on screen or paper) takes no other. */
export function appendEvidence(db: Db, evidence: NewEvidence): EvidenceRow {
  const { body } = evidence;
  if (evidencesOf(db, evidence.establishmentId, body.kind, body.subject_id).some(isSignedRow)) throw new ApiError(409, 'SIGNATURE_ALREADY_SIGNED');
  if (db.prepare('SELECT 1 FROM signature_evidences WHERE id = ?').get(body.id)) throw new ApiError(409, 'SIGNATURE_ID_TAKEN');
  const signed = body.outcome === 'signed' ? body : null;
  const named = body.outcome === 'without_signature' ? null : body;
  db.prepare(
    `INSERT INTO signature_evidences (id, establishment_id, kind, subject_id, outcome, snapshot_hash, revision, declined_line_ids,
       signer_name, guardian_name, method, channel, png, operator_user_id, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    body.id,
    evidence.establishmentId,
    body.kind,
    body.subject_id,
    body.outcome,
    evidence.snapshotHash,
    evidence.revision,
    JSON.stringify(body.declined_line_ids ?? []),
    named?.signer_name.trim() ?? null,
    named?.guardian_name?.trim() || null,
    signed?.method ?? null,
    signed?.channel ?? null,
    evidence.png,
    evidence.operatorUserId,
    evidence.at.toISOString(),
  );
  return evidenceOfShop(db, evidence.establishmentId, body.id);
}

export type PdfStatus = 'pending' | 'ready' | 'not_applicable';

/** A signed copy exists for an on-screen signature only; it reads as pending while it is produced. */
export function pdfStatusOf(readiness: DocumentReadiness, row: EvidenceRow): PdfStatus {
  if (row.outcome !== 'signed') return 'not_applicable';
  return readiness.stillProducing(`signature:${row.id}`) ? 'pending' : 'ready';
}

/** The row as the list call answers it; the image itself never leaves the service this way. */
export function evidenceView(db: Db, row: EvidenceRow, pdfStatus: PdfStatus, mayOpen: boolean) {
  const operator = db.prepare('SELECT first_name, last_name FROM users WHERE id = ?').get(row.operator_user_id) as { first_name: string; last_name: string | null } | undefined;
  return {
    id: row.id,
    kind: row.kind,
    subject_id: row.subject_id,
    outcome: row.outcome,
    revision: row.revision,
    signer_name: row.signer_name,
    guardian_name: row.guardian_name,
    method: row.method,
    channel: row.channel,
    pdf_status: pdfStatus,
    may_open: mayOpen,
    image_erased: row.image_erased === 1,
    created_at: row.created_at,
    operator_name: row.outcome === 'without_signature' && operator ? fullName(operator) : null,
  };
}
