import { z } from 'zod';
import { codedDay, dayNumber } from '../schemas/fields.ts';
import { countryProfileOf } from '../countries/lookup.ts';

/** The legal representative's certification, by text version; the signature records the version it was given under. */
export const CERTIFICATION_TEXTS = {
  '1': "Je certifie que ces informations sont exactes et que je suis le représentant légal de l'entreprise.",
} as const;
export type CertificationVersion = keyof typeof CERTIFICATION_TEXTS;
export const CERTIFICATION_VERSION: CertificationVersion = '1';

export const ATTESTATION_FIELD_LIMITS = { signer_name: 120, signer_title: 80, signed_place: 80 } as const;
export type AttestationTextField = keyof typeof ATTESTATION_FIELD_LIMITS;

export const ATTESTATION_STATUSES = ['unavailable', 'to_sign', 'outdated', 'signed'] as const;
export type AttestationStatus = (typeof ATTESTATION_STATUSES)[number];
/** Why a signature no longer matches: the publisher's part 1 changed, or the identity it certified did. */
export const OUTDATED_REASONS = ['new_version', 'legal_name', 'company_registration', 'site_registration'] as const;
export type OutdatedReason = (typeof OUTDATED_REASONS)[number];
export const MISSING_ITEMS = ['company_legal_name', 'company_registration', 'site_registration', 'site_address'] as const;
export type AttestationMissingItem = (typeof MISSING_ITEMS)[number];

export interface AttestationVersion {
  id: string;
  version_root: string;
  signatory_name: string;
  signatory_title: string;
  signed_on: string;
  volet1_sha256: string;
}

export interface AttestationSignatureFields {
  signer_name: string;
  signer_title: string;
  signed_place: string;
  acquired_on: string;
  in_use_since: string;
}

export interface AttestationHistoryEntry {
  id: string;
  signed_at: string;
  version_root: string;
  signer_name: string;
  signer_title: string;
}

export interface AttestationState {
  status: AttestationStatus;
  requirement: 'required' | 'not_required';
  outdated_reasons: OutdatedReason[];
  licence_number: string;
  version: AttestationVersion | null;
  identity: { legal_name: string | null; address: string | null; site_registration: string | null };
  missing: AttestationMissingItem[];
  prefill: Partial<Record<keyof AttestationSignatureFields, string | null>>;
  history: AttestationHistoryEntry[];
}

const textField = (limit: number) =>
  z
    .string({ error: 'ATTESTATION_FIELD_REQUIRED' })
    .trim()
    .min(1, { error: 'ATTESTATION_FIELD_REQUIRED' })
    .max(limit, { error: 'ATTESTATION_FIELD_TOO_LONG' });

const versionId = z.string({ error: 'ATTESTATION_VERSION_CHANGED' }).min(1, { error: 'ATTESTATION_VERSION_CHANGED' });
const day = codedDay('ATTESTATION_DATE_INVALID');

/** Commissioning may fall on the day of acquisition, never before it. */
export const datesInverted = (acquiredOn: string, inUseSince: string): boolean => {
  const acquired = dayNumber(acquiredOn);
  const inUse = dayNumber(inUseSince);
  return acquired !== null && inUse !== null && inUse < acquired;
};

const notInverted = (fields: { acquired_on?: string | undefined; in_use_since?: string | undefined }) =>
  fields.acquired_on === undefined || fields.in_use_since === undefined || !datesInverted(fields.acquired_on, fields.in_use_since);

export const attestationSignatureSchema = z
  .object({
    attestation_version_id: versionId,
    signer_name: textField(ATTESTATION_FIELD_LIMITS.signer_name),
    signer_title: textField(ATTESTATION_FIELD_LIMITS.signer_title),
    signed_place: textField(ATTESTATION_FIELD_LIMITS.signed_place),
    acquired_on: day,
    in_use_since: day,
    certify: z.literal(true, { error: 'ATTESTATION_CERTIFICATION_REQUIRED' }),
  })
  .refine(notInverted, { error: 'ATTESTATION_DATES_INVERTED', path: ['in_use_since'] });
export type AttestationSignatureRequest = z.infer<typeof attestationSignatureSchema>;

/** A draft of the signature, drawn with what is filled in so far. */
export const attestationPreviewSchema = z
  .object({
    attestation_version_id: versionId,
    signer_name: textField(ATTESTATION_FIELD_LIMITS.signer_name).optional(),
    signer_title: textField(ATTESTATION_FIELD_LIMITS.signer_title).optional(),
    signed_place: textField(ATTESTATION_FIELD_LIMITS.signed_place).optional(),
    acquired_on: day.optional(),
    in_use_since: day.optional(),
  })
  .refine(notInverted, { error: 'ATTESTATION_DATES_INVERTED', path: ['in_use_since'] });
export type AttestationPreviewRequest = z.infer<typeof attestationPreviewSchema>;

/** The attestation of the certified till software is the French one (its overseas territories read as France). */
export const attestationAppliesIn = (countryCode: string | null | undefined): boolean => countryProfileOf(countryCode).code === 'FR';
