import { codePrefix } from '../services/api.ts';

export type AttestationOperation = 'sign' | 'preview' | 'download';

/** Codes that say the state the screen holds is no longer the service's: it is read again. */
const RELOADING: Readonly<Record<string, string>> = {
  ATTESTATION_VERSION_CHANGED: 'attestation.error_version_changed',
  ATTESTATION_PREREQUISITES_MISSING: 'attestation.error_prerequisites_missing',
  ATTESTATION_UNAVAILABLE: 'attestation.error_unavailable',
  ATTESTATION_NOT_APPLICABLE: 'attestation.error_not_applicable',
};
const FIELD_CODES = new Set(['ATTESTATION_FIELD_REQUIRED', 'ATTESTATION_FIELD_TOO_LONG', 'ATTESTATION_DATE_INVALID']);
const FALLBACKS: Readonly<Record<AttestationOperation, string>> = {
  sign: 'attestation.error_sign',
  preview: 'attestation.error_preview',
  download: 'attestation.error_download',
};

/** The text of a failed operation, and whether the state must be read again. A file that could not be saved fails as its operation does. */
export function attestationFailure(error: unknown, operation: AttestationOperation): { key: string; reload: boolean } {
  const code = codePrefix(error instanceof Error ? error.message : null);
  if (RELOADING[code]) return { key: RELOADING[code], reload: true };
  if (code === 'ATTESTATION_SIGNATURE_NOT_FOUND') return { key: FALLBACKS.download, reload: false };
  if (code === 'ATTESTATION_DATES_INVERTED') return { key: 'attestation.dates_inverted', reload: false };
  if (code === 'ATTESTATION_CERTIFICATION_REQUIRED') return { key: 'attestation.blocked_certify', reload: false };
  if (FIELD_CODES.has(code)) return { key: 'attestation.error_field', reload: false };
  return { key: FALLBACKS[operation], reload: false };
}
