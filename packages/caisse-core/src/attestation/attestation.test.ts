import { describe, expect, it } from 'vitest';
import { attestationPreviewSchema, attestationSignatureSchema } from './attestation.ts';

const valid = {
  attestation_version_id: 'v1',
  signer_name: 'Claire Dupont',
  signer_title: 'Gérante',
  signed_place: 'Annecy',
  acquired_on: '2026-01-10',
  in_use_since: '2026-01-10',
  certify: true,
};
const codeOf = (result: { success: boolean; error?: { issues: { message: string }[] } }) => (result.success ? null : result.error!.issues[0]!.message);

describe('the attestation signature request', () => {
  it('accepts a complete request, trimmed, with commissioning on the acquisition day', () => {
    const parsed = attestationSignatureSchema.parse({ ...valid, signer_name: '  Claire Dupont  ' });
    expect(parsed.signer_name).toBe('Claire Dupont');
  });

  it.each([
    ['no version id', { attestation_version_id: '' }, 'ATTESTATION_VERSION_CHANGED'],
    ['a blank name', { signer_name: '   ' }, 'ATTESTATION_FIELD_REQUIRED'],
    ['no place', { signed_place: undefined }, 'ATTESTATION_FIELD_REQUIRED'],
    ['a name of 121 characters', { signer_name: 'x'.repeat(121) }, 'ATTESTATION_FIELD_TOO_LONG'],
    ['a title of 81 characters', { signer_title: 'x'.repeat(81) }, 'ATTESTATION_FIELD_TOO_LONG'],
    ['a day that does not exist', { acquired_on: '2026-02-30' }, 'ATTESTATION_DATE_INVALID'],
    ['commissioning before acquisition', { in_use_since: '2026-01-09' }, 'ATTESTATION_DATES_INVERTED'],
    ['no certification', { certify: false }, 'ATTESTATION_CERTIFICATION_REQUIRED'],
    ['a certification that is only truthy', { certify: 'true' }, 'ATTESTATION_CERTIFICATION_REQUIRED'],
  ])('refuses %s', (_, change, code) => {
    expect(codeOf(attestationSignatureSchema.safeParse({ ...valid, ...change }))).toBe(code);
  });
  it('takes names at their limits', () => {
    expect(attestationSignatureSchema.safeParse({ ...valid, signer_name: 'x'.repeat(120), signer_title: 'x'.repeat(80), signed_place: 'x'.repeat(80) }).success).toBe(true);
  });
});

describe('the attestation preview request', () => {
  it('needs only the version id', () => {
    expect(attestationPreviewSchema.safeParse({ attestation_version_id: 'v1' }).success).toBe(true);
    expect(codeOf(attestationPreviewSchema.safeParse({}))).toBe('ATTESTATION_VERSION_CHANGED');
  });
  it('still refuses inverted dates when both are sent', () => {
    expect(codeOf(attestationPreviewSchema.safeParse({ attestation_version_id: 'v1', acquired_on: '2026-03-01', in_use_since: '2026-02-01' }))).toBe('ATTESTATION_DATES_INVERTED');
    expect(attestationPreviewSchema.safeParse({ attestation_version_id: 'v1', acquired_on: '2026-03-01' }).success).toBe(true);
  });
});
