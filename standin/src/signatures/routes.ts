import { customerSignatureSettingsBody, isEmailableKind, PAPER_KINDS, SIGNATURE_KINDS, SIGNATURE_PNG_MAX_BYTES, signatureRecordBody, type SignatureKind } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext, type Session } from '../http/routes.ts';
import { escapeHtml } from '../mail/compose.ts';
import { queueSend, sendOnItsWay } from '../mail/outbox.ts';
import { appendEvidence, evidenceOfShop, evidencesOf, evidenceView, isSignedRow, pdfStatusOf, pngOf, type EvidenceRow } from './evidence.ts';
import { paperFormPdf, signedCopyPdf } from './documents.ts';
import { subjectDocument } from './subjects.ts';

// Customer signatures: the shop's switch, the document to sign, the evidence recorded against it,
// and its files (the signed copy, the paper form) with the e-mail of the signed copy.

function signaturesEnabled(db: Db, establishmentId: string): boolean {
  const row = db.prepare('SELECT customer_signature_enabled FROM establishments WHERE id = ?').get(establishmentId) as { customer_signature_enabled: number } | undefined;
  return row?.customer_signature_enabled === 1;
}

const settingsOf = (db: Db, establishmentId: string) => ({ customer_signature_enabled: signaturesEnabled(db, establishmentId) });

function kindOf(value: string | null): SignatureKind {
  if (!value || !(SIGNATURE_KINDS as readonly string[]).includes(value)) throw new ApiError(400, 'SIGNATURE_KIND_INVALID');
  return value as SignatureKind;
}

function subjectIdOf(value: string | null): string {
  if (!value || value.length > 100) throw new ApiError(400, 'SIGNATURE_SUBJECT_INVALID');
  return value;
}

const declinedOf = (value: string | null) => (value ? value.split(',').filter(Boolean) : []);

function revisionOf(value: string | null): number | null {
  if (value === null) return null;
  if (!/^\d{1,9}$/.test(value)) throw new ApiError(400, 'SIGNATURE_REVISION_INVALID');
  return Number(value);
}

/** The signed copy is the owner's to open and send. */
function requireOwner(session: Session): void {
  if (session.role !== 'owner') throw new ApiError(403, 'SIGNATURE_FORBIDDEN');
}

/** A signed-on-screen evidence whose copy exists and is produced. */
function signedCopyOf(context: RouteContext<unknown>, row: EvidenceRow): void {
  if (row.outcome !== 'signed') throw new ApiError(422, 'SIGNATURE_PDF_NOT_APPLICABLE');
  if (pdfStatusOf(context.services.documentReadiness, row) === 'pending') throw new ApiError(409, 'SIGNATURE_PDF_NOT_READY');
}

const pdfName = (row: EvidenceRow) => `signature-${row.kind}-${row.created_at.slice(0, 10)}.pdf`;

export const signatureRoutes = [
  route({
    method: 'GET',
    path: '/establishments/me/customer-signature',
    access: 'session',
    handle: ({ services, session }) => ({ body: settingsOf(services.db, session!.establishmentId) }),
  }),
  route({
    method: 'PUT',
    path: '/establishments/me/customer-signature',
    access: 'session',
    body: customerSignatureSettingsBody,
    handle({ services, session, body }) {
      if (session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
      services.db.prepare('UPDATE establishments SET customer_signature_enabled = ? WHERE id = ?').run(body.customer_signature_enabled ? 1 : 0, session!.establishmentId);
      return { body: settingsOf(services.db, session!.establishmentId) };
    },
  }),
  route({
    method: 'GET',
    path: '/signatures/preview',
    access: 'session',
    handle({ services, session, query }) {
      const { db } = services;
      const establishmentId = session!.establishmentId;
      if (!signaturesEnabled(db, establishmentId)) throw new ApiError(409, 'SIGNATURE_DISABLED');
      const kind = kindOf(query.get('kind'));
      const subjectId = subjectIdOf(query.get('subject_id'));
      const document = subjectDocument(db, establishmentId, kind, subjectId, declinedOf(query.get('declined_line_ids')));
      const revision = revisionOf(query.get('revision'));
      if (revision !== null && revision !== document.revision) throw new ApiError(409, 'SIGNATURE_SUBJECT_CHANGED');
      return {
        body: {
          snapshot_hash: document.snapshotHash,
          revision: document.revision,
          customer_name: document.customerName,
          title: document.title,
          summary: document.summary,
          consent_text: document.consentText,
          locale: document.locale,
          already_signed: evidencesOf(db, establishmentId, kind, subjectId).some(isSignedRow),
        },
      };
    },
  }),
  route({
    method: 'POST',
    path: '/signatures',
    access: 'session',
    // A retry of a capture carries its evidence id: the recorded evidence is answered again.
    idempotent: { keyField: 'id' },
    body: signatureRecordBody,
    handle({ services, session, body }) {
      const { db } = services;
      const establishmentId = session!.establishmentId;
      if (!signaturesEnabled(db, establishmentId)) throw new ApiError(409, 'SIGNATURE_DISABLED');
      const document = subjectDocument(db, establishmentId, body.kind, body.subject_id, body.declined_line_ids ?? []);
      if (body.snapshot_hash !== document.snapshotHash || (body.revision ?? null) !== document.revision) throw new ApiError(409, 'SIGNATURE_SUBJECT_CHANGED');
      const png = body.outcome === 'signed' ? pngOf(body.png_base64, SIGNATURE_PNG_MAX_BYTES) : null;
      const row = appendEvidence(db, { body, establishmentId, operatorUserId: session!.userId, snapshotHash: document.snapshotHash, revision: document.revision, png, at: services.now() });
      // A copy is produced after the fact: a new one is always still pending.
      return { status: 201, body: { evidence: evidenceView(db, row, row.outcome === 'signed' ? 'pending' : 'not_applicable', session!.role === 'owner') } };
    },
  }),
  route({
    method: 'GET',
    path: '/signatures',
    access: 'session',
    handle({ services, session, query }) {
      const { db, documentReadiness } = services;
      const establishmentId = session!.establishmentId;
      const kind = kindOf(query.get('kind'));
      const subjectId = subjectIdOf(query.get('subject_id'));
      subjectDocument(db, establishmentId, kind, subjectId);
      const mayOpen = session!.role === 'owner';
      return { body: evidencesOf(db, establishmentId, kind, subjectId).map((row) => evidenceView(db, row, pdfStatusOf(documentReadiness, row), mayOpen)) };
    },
  }),
  route({
    method: 'GET',
    path: '/signatures/paper',
    access: 'session',
    handle({ services, session, query }) {
      const { db } = services;
      const establishmentId = session!.establishmentId;
      const kind = kindOf(query.get('kind'));
      if (!PAPER_KINDS.has(kind)) throw new ApiError(422, 'SIGNATURE_PAPER_NOT_SUPPORTED');
      const subjectId = subjectIdOf(query.get('subject_id'));
      const document = subjectDocument(db, establishmentId, kind, subjectId);
      const onPaper = query.get('blank') === 'true' ? null : (evidencesOf(db, establishmentId, kind, subjectId).find((row) => row.outcome === 'signed_on_paper') ?? null);
      const bytes = paperFormPdf(document, onPaper);
      return {
        stream(response) {
          response.writeHead(200, {
            'Content-Type': 'application/pdf',
            'Content-Length': bytes.length,
            'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(`${kind}.pdf`)}`,
            'X-Content-Type-Options': 'nosniff',
          });
          response.end(bytes);
        },
      };
    },
  }),
  route({
    method: 'GET',
    path: '/signatures/:id/pdf',
    access: 'session',
    handle(context) {
      const { db, documents } = context.services;
      const session = context.session!;
      const row = evidenceOfShop(db, session.establishmentId, context.params.id!);
      requireOwner(session);
      signedCopyOf(context, row);
      const bytes = signedCopyPdf(subjectDocument(db, session.establishmentId, row.kind, row.subject_id), row);
      return { body: { url: documents.publish({ bytes, contentType: 'application/pdf', fileName: pdfName(row) }), filename: pdfName(row) } };
    },
  }),
  route({
    method: 'POST',
    path: '/signatures/:id/email',
    access: 'session',
    permission: 'can_email_documents',
    // Sending a recorded copy changes nothing of it: a locked shop still does.
    whileShopInactive: true,
    handle(context) {
      const { db, now } = context.services;
      const session = context.session!;
      if (session.trainingSessionId) throw new ApiError(403, 'TRAINING_NO_EMAIL');
      const row = evidenceOfShop(db, session.establishmentId, context.params.id!);
      requireOwner(session);
      if (!isEmailableKind(row.kind)) throw new ApiError(422, 'SIGNATURE_PDF_NOT_APPLICABLE');
      if (row.image_erased === 1) throw new ApiError(422, 'SIGNATURE_IMAGE_ERASED');
      signedCopyOf(context, row);
      const document = subjectDocument(db, session.establishmentId, row.kind, row.subject_id);
      if (!document.customerEmail) throw new ApiError(422, document.customerName ? 'CUSTOMER_HAS_NO_EMAIL' : 'SALE_HAS_NO_CUSTOMER');
      const mailed = { establishmentId: session.establishmentId, kind: 'signed_copy' as const, id: row.id };
      const pending = sendOnItsWay(db, now(), mailed, document.customerEmail);
      if (pending) return { body: { recipient: pending.recipient, duplicate: true } };
      const html = `<!doctype html><html><body><p>${escapeHtml(document.title)}</p><p>${document.summary.map(escapeHtml).join('<br>')}</p></body></html>`;
      queueSend(db, now(), mailed, { recipient: document.customerEmail, subject: document.title, html });
      return { status: 201, body: { recipient: document.customerEmail, duplicate: false } };
    },
  }),
];
