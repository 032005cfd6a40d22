import {
  datesInverted, type AttestationPreviewRequest, type AttestationSignatureFields, type AttestationSignatureRequest, type AttestationState,
} from '@tarvo/caisse-core';

export const SIGNATURE_FIELDS = ['signer_name', 'signer_title', 'signed_place', 'acquired_on', 'in_use_since'] as const satisfies readonly (keyof AttestationSignatureFields)[];
export type SignatureField = (typeof SIGNATURE_FIELDS)[number];

/** What the signer typed over the prefilled values; a field absent here shows its prefill. */
export type SignatureEdits = Partial<Record<SignatureField, string>>;

/** A state with a part 1 to sign for. */
export type OpenAttestation = AttestationState & { version: NonNullable<AttestationState['version']> };

/** Why "Signer" stays off, first that applies. */
export type SigningBlocker = 'not_open' | 'missing' | 'blank' | 'dates_inverted' | 'not_certified';

export const fieldValue = (state: AttestationState | null, edits: SignatureEdits, field: SignatureField): string =>
  edits[field] ?? state?.prefill[field] ?? '';

/** A field still showing what the service proposed, which the signer should check. */
export const isPrefilled = (state: AttestationState | null, edits: SignatureEdits, field: SignatureField): boolean =>
  edits[field] === undefined && (state?.prefill[field] ?? '').trim() !== '';

const trimmedValues = (state: AttestationState | null, edits: SignatureEdits): AttestationSignatureFields =>
  Object.fromEntries(SIGNATURE_FIELDS.map((field) => [field, fieldValue(state, edits, field).trim()])) as unknown as AttestationSignatureFields;

/** The certification holds for the version it was given for only: a new part 1 asks for it again. */
export const isCertified = (state: AttestationState | null, certifiedFor: string | null): boolean =>
  certifiedFor !== null && state?.version?.id === certifiedFor;

export function signingBlocker(state: AttestationState | null, edits: SignatureEdits, certifiedFor: string | null): SigningBlocker | null {
  if (!state || !state.version || state.status === 'unavailable') return 'not_open';
  if (state.missing.length > 0) return 'missing';
  const values = trimmedValues(state, edits);
  if (SIGNATURE_FIELDS.some((field) => values[field] === '')) return 'blank';
  if (datesInverted(values.acquired_on, values.in_use_since)) return 'dates_inverted';
  if (!isCertified(state, certifiedFor)) return 'not_certified';
  return null;
}

/** The draft's request: the fields filled in, trimmed; commissioning left out while it precedes acquisition. */
export function previewRequest(state: OpenAttestation, edits: SignatureEdits): AttestationPreviewRequest {
  const values = trimmedValues(state, edits);
  const inverted = datesInverted(values.acquired_on, values.in_use_since);
  const kept = SIGNATURE_FIELDS.filter((field) => values[field] !== '' && !(inverted && field === 'in_use_since'));
  return { attestation_version_id: state.version.id, ...Object.fromEntries(kept.map((field) => [field, values[field]])) };
}

export const signatureRequest = (state: OpenAttestation, edits: SignatureEdits): AttestationSignatureRequest => ({
  attestation_version_id: state.version.id,
  ...trimmedValues(state, edits),
  certify: true,
});
