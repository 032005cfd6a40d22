// The conformity attestation: its state, a draft, the signature of part 2 and the documents. The
// shop's owners only; the signature belongs to the real shop, a training session reads it too.

import { attestationPreviewSchema, attestationSignatureSchema, CERTIFICATION_VERSION, datesInverted } from '@tarvo/caisse-core';
import { randomUUID } from 'node:crypto';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { attachmentReply } from '../http/attachment.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { licenceNumberOf } from '../routes/identity.ts';
import { attestationPdf, volet1Pdf } from './pdf.ts';
import {
  attestationApplies, attestationStateOf, certifiedIdentityOf, missingOf, publisherVersion, realShopOf,
  type PublisherVersion, type SignatureRow,
} from './state.ts';

const pdfReply = (bytes: Buffer, fileName: string) => attachmentReply(bytes, 'application/pdf', fileName);

function ownerShop(context: RouteContext<unknown>): string {
  if (context.session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
  return realShopOf(context.services.db, context.session!.establishmentId);
}

/** The version a request was made for, which must still be the publisher's current one. */
function currentVersion(db: Db, shop: string, versionId: string): PublisherVersion {
  if (!attestationApplies(db, shop)) throw new ApiError(409, 'ATTESTATION_NOT_APPLICABLE');
  const version = publisherVersion(db);
  if (!version) throw new ApiError(409, 'ATTESTATION_UNAVAILABLE');
  if (version.version_id !== versionId) throw new ApiError(409, 'ATTESTATION_VERSION_CHANGED');
  return version;
}

const signatureFileName = (signedAt: string) => `attestation-${signedAt.slice(0, 10)}.pdf`;

function signedPdf(db: Db, row: SignatureRow): Buffer {
  // The part 1 the signature was given under, whatever the publisher's current one.
  const version: PublisherVersion = {
    version_id: row.version_id,
    version_root: row.version_root,
    signatory_name: row.publisher_signatory_name,
    signatory_title: row.publisher_signatory_title,
    signed_on: row.publisher_signed_on,
  };
  return attestationPdf(version, {
    ...row,
    licence_number: licenceNumberOf(db, row.establishment_id),
    certification_version: row.certification_version as typeof CERTIFICATION_VERSION,
  });
}

export const attestationRoutes = [
  route({
    method: 'GET',
    path: '/attestation',
    access: 'session',
    handle: (context) => {
      ownerShop(context);
      return { body: attestationStateOf(context.services.db, context.session!.establishmentId, context.session!.userId) };
    },
  }),
  route({
    method: 'POST',
    path: '/attestation/preview',
    access: 'session',
    body: attestationPreviewSchema,
    handle: (context) => {
      const { db } = context.services;
      const shop = ownerShop(context);
      const version = currentVersion(db, shop, context.body.attestation_version_id);
      const identity = certifiedIdentityOf(db, shop);
      const bytes = attestationPdf(version, {
        ...identity,
        ...context.body,
        licence_number: licenceNumberOf(db, shop),
        certification_version: CERTIFICATION_VERSION,
        signed_at: null,
      });
      return pdfReply(bytes, 'attestation-apercu.pdf');
    },
  }),
  route({
    method: 'POST',
    path: '/attestation/sign',
    access: 'session',
    body: attestationSignatureSchema,
    handle: (context) => {
      const { db } = context.services;
      const shop = ownerShop(context);
      const body = context.body;
      // The shared schema refuses it already; kept here so no other caller of the write can skip it.
      if (datesInverted(body.acquired_on, body.in_use_since)) throw new ApiError(400, 'ATTESTATION_DATES_INVERTED', 'in_use_since');
      const version = currentVersion(db, shop, body.attestation_version_id);
      const identity = certifiedIdentityOf(db, shop);
      const missing = missingOf(identity);
      if (missing.length > 0) throw new ApiError(409, 'ATTESTATION_PREREQUISITES_MISSING', missing.join(','), { missing });
      db.prepare(
        `INSERT INTO attestation_signatures (id, establishment_id, version_id, version_root, publisher_signatory_name, publisher_signatory_title, publisher_signed_on,
           certification_version, signer_name, signer_title, signed_place, acquired_on, in_use_since, legal_name, company_registration, site_registration, address, signed_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      ).run(
        randomUUID(), shop, version.version_id, version.version_root, version.signatory_name, version.signatory_title, version.signed_on, CERTIFICATION_VERSION, body.signer_name, body.signer_title, body.signed_place,
        body.acquired_on, body.in_use_since, identity.legal_name, identity.company_registration, identity.site_registration, identity.address,
        context.services.now().toISOString(),
      );
      context.changed('establishment.changed');
      return { body: attestationStateOf(db, context.session!.establishmentId, context.session!.userId) };
    },
  }),
  route({
    method: 'GET',
    path: '/attestation/volet1',
    access: 'session',
    handle: (context) => {
      ownerShop(context);
      const version = publisherVersion(context.services.db);
      if (!version) throw new ApiError(409, 'ATTESTATION_UNAVAILABLE');
      return pdfReply(volet1Pdf(version), `attestation-volet1-v${version.version_root}.pdf`);
    },
  }),
  route({
    method: 'GET',
    path: '/attestation/signatures/:id/pdf',
    access: 'session',
    handle: (context) => {
      const shop = ownerShop(context);
      const { db } = context.services;
      const row = db.prepare('SELECT * FROM attestation_signatures WHERE id = ? AND establishment_id = ?').get(context.params.id, shop) as SignatureRow | undefined;
      if (!row) throw new ApiError(404, 'ATTESTATION_SIGNATURE_NOT_FOUND');
      return pdfReply(signedPdf(db, row), signatureFileName(row.signed_at));
    },
  }),
  // Tests publish a new part 1 as the publisher would.
  route({
    method: 'PUT',
    path: '/testing/attestation/version',
    access: 'session',
    body: z.object({ version_id: z.string().min(1), version_root: z.string().min(1), signed_on: z.string().min(1) }),
    handle: (context) => {
      if (!context.services.settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      context.services.db.prepare('UPDATE attestation_publisher SET version_id = ?, version_root = ?, signed_on = ? WHERE id = 1').run(context.body.version_id, context.body.version_root, context.body.signed_on);
      return { status: 204 };
    },
  }),
];
