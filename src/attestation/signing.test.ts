import type { AttestationState } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import { attestationWaiting } from './attestation-alert.ts';
import { attestationFailure } from './attestation-errors.ts';
import { previewRequest, signatureRequest, signingBlocker, type SignatureEdits } from './signing.ts';

const version = { id: 'v1', version_root: '2026.1', signatory_name: 'H. M.', signatory_title: 'Présidente', signed_on: '2026-01-05', volet1_sha256: 'ab'.repeat(32) };
const ready: AttestationState = {
  status: 'to_sign',
  requirement: 'required',
  outdated_reasons: [],
  licence_number: 'TVC-000001',
  version,
  identity: { legal_name: 'Cycles SAS', address: '1 rue Neuve, 69002 Lyon', site_registration: '85274196600018' },
  missing: [],
  prefill: { signer_name: 'Claire Dupont', signer_title: null, signed_place: 'Lyon', acquired_on: '2026-01-10', in_use_since: '2026-01-12' },
  history: [],
};
const complete: SignatureEdits = { signer_title: 'Gérante' };

describe('what holds the signature back, first that applies', () => {
  it.each<[string, AttestationState | null, SignatureEdits, string | null, string | null]>([
    ['no state yet', null, complete, 'v1', 'not_open'],
    ['no part 1', { ...ready, version: null }, complete, 'v1', 'not_open'],
    ['an unavailable attestation, before missing data', { ...ready, status: 'unavailable', missing: ['site_address'] }, complete, 'v1', 'not_open'],
    ['missing identity, before a blank field', { ...ready, missing: ['site_address'] }, {}, 'v1', 'missing'],
    ['a blank field (the title has no prefill)', ready, {}, 'v1', 'blank'],
    ['a field of spaces only', ready, { ...complete, signed_place: '   ' }, 'v1', 'blank'],
    ['a blank field, before inverted dates', ready, { in_use_since: '2026-01-01' }, 'v1', 'blank'],
    ['commissioning before acquisition, before the certification', ready, { ...complete, in_use_since: '2026-01-09' }, null, 'dates_inverted'],
    ['no certification', ready, complete, null, 'not_certified'],
    ['a certification given for another version', ready, complete, 'v0', 'not_certified'],
    ['nothing', ready, complete, 'v1', null],
    ['nothing, commissioning on the acquisition day', ready, { ...complete, in_use_since: '2026-01-10' }, 'v1', null],
  ])('%s', (_, state, edits, certifiedFor, blocker) => {
    expect(signingBlocker(state, edits, certifiedFor)).toBe(blocker);
  });

  it('forgets the certification once a new part 1 is published', () => {
    const certifiedFor = 'v1';
    expect(signingBlocker(ready, complete, certifiedFor)).toBeNull();
    expect(signingBlocker({ ...ready, version: { ...version, id: 'v2' } }, complete, certifiedFor)).toBe('not_certified');
  });
});

describe('the requests', () => {
  it('the preview sends the filled fields trimmed, and leaves commissioning out while it precedes acquisition', () => {
    expect(previewRequest({ ...ready, version }, { signer_name: '  Claire  ', in_use_since: '2026-01-01' })).toEqual({
      attestation_version_id: 'v1', signer_name: 'Claire', signed_place: 'Lyon', acquired_on: '2026-01-10',
    });
    expect(previewRequest({ ...ready, version }, {})).toMatchObject({ in_use_since: '2026-01-12' });
  });

  it('the signature sends every field trimmed, the prefills kept, and the certification', () => {
    expect(signatureRequest({ ...ready, version }, { signer_title: ' Gérante ', signed_place: ' Annecy ' })).toEqual({
      attestation_version_id: 'v1', signer_name: 'Claire Dupont', signer_title: 'Gérante', signed_place: 'Annecy', acquired_on: '2026-01-10', in_use_since: '2026-01-12', certify: true,
    });
  });
});

describe('failures', () => {
  it.each([
    ['ATTESTATION_VERSION_CHANGED', 'sign', 'attestation.error_version_changed', true],
    ['ATTESTATION_PREREQUISITES_MISSING: site_address', 'sign', 'attestation.error_prerequisites_missing', true],
    ['ATTESTATION_NOT_APPLICABLE', 'preview', 'attestation.error_not_applicable', true],
    ['ATTESTATION_SIGNATURE_NOT_FOUND', 'download', 'attestation.error_download', false],
    ['ATTESTATION_DATES_INVERTED: in_use_since', 'sign', 'attestation.dates_inverted', false],
    ['ATTESTATION_FIELD_TOO_LONG: signer_name', 'sign', 'attestation.error_field', false],
    ['DELIVERY_FAILED', 'preview', 'attestation.error_preview', false],
    ['HTTP 500', 'sign', 'attestation.error_sign', false],
  ] as const)('%s on %s', (message, operation, key, reload) => {
    expect(attestationFailure(new Error(message), operation)).toEqual({ key, reload });
  });
});

describe('the settings alert', () => {
  it.each<[Partial<AttestationState>, boolean]>([
    [{ status: 'to_sign' }, true],
    [{ status: 'outdated', outdated_reasons: ['legal_name'] }, true],
    [{ status: 'signed' }, false],
    [{ status: 'unavailable' }, false],
    [{ status: 'to_sign', requirement: 'not_required' }, false],
  ])('%j waits: %s', (change, waiting) => {
    expect(attestationWaiting({ ...ready, ...change })).toBe(waiting);
  });
});
