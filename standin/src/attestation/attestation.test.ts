import { createHash } from 'node:crypto';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;

const call = (path: string, init?: JsonCall) => standin.call(path, init);
const codeOf = (reply: Json) => String(reply.message).split(':')[0];

const fields = { signer_name: ' Claire Dupont ', signer_title: 'Gérante', signed_place: 'Lyon', acquired_on: '2026-01-10', in_use_since: '2026-01-12', certify: true };

function completeIdentity() {
  const shop = standin.shop.establishmentId;
  standin.db.prepare("UPDATE companies SET name = 'Cycles Test SAS', registration_number = '852741966' WHERE id = (SELECT company_id FROM establishments WHERE id = ?)").run(shop);
  standin.db.prepare("UPDATE establishments SET registration_number = '85274196600018', address_line1 = '1 rue Neuve', postal_code = '69002', city = 'Lyon' WHERE id = ?").run(shop);
}
const state = async () => (await call('/attestation'))[1];
const sign = async (change: Json = {}) => call('/attestation/sign', { body: { attestation_version_id: (await state()).version.id, ...fields, ...change } });

beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true } });
});
afterAll(() => standin.close());
beforeEach(() => {
  standin.db.prepare('DELETE FROM attestation_signatures').run();
  standin.db.prepare("UPDATE attestation_publisher SET version_id = 'att-2026-1', version_root = '2026.1'").run();
  standin.db.prepare("UPDATE companies SET vat_regime = 'reel_simplifie'").run();
});

describe('the attestation state', () => {
  test('lists what the company and shop records still lack, and signing waits for them', async () => {
    standin.db.prepare("UPDATE establishments SET registration_number = NULL, address_line1 = NULL WHERE id = ?").run(standin.shop.establishmentId);
    const first = await state();
    expect(first).toMatchObject({ status: 'to_sign', requirement: 'required', identity: { legal_name: 'Test SAS', site_registration: null, address: null } });
    expect(first.missing).toEqual(['company_registration', 'site_registration', 'site_address']);
    const [status, reply] = await sign();
    expect([status, codeOf(reply), reply.missing]).toEqual([409, 'ATTESTATION_PREREQUISITES_MISSING', first.missing]);
  });

  test("part 1's digest is the one of the file it downloads, named by its header", async () => {
    const { version, licence_number } = await state();
    expect(licence_number).toMatch(/^TVC-\d{6}$/);
    const reply = await standin.request('/attestation/volet1', { token: standin.token() });
    const bytes = Buffer.from(await reply.arrayBuffer());
    expect(reply.headers.get('content-type')).toBe('application/pdf');
    expect(reply.headers.get('content-disposition')).toBe('attachment; filename="attestation-volet1-v2026.1.pdf"');
    expect(createHash('sha256').update(bytes).digest('hex')).toBe(version.volet1_sha256);
  });

  test('needs no signature under the VAT franchise', async () => {
    standin.db.prepare("UPDATE companies SET vat_regime = 'small_business_exempt'").run();
    expect((await state()).requirement).toBe('not_required');
  });

  test('is for owners only', async () => {
    const operator = standin.token({ sub: standin.addUser('operator', { can_export_journal: true }) });
    expect((await call('/attestation', { token: operator }))[0]).toBe(403);
    expect((await call('/attestation/volet1', { token: operator }))[0]).toBe(403);
  });
});

describe('signing part 2', () => {
  beforeEach(completeIdentity);

  test('stores the trimmed fields, answers the new state and lists the signature, whose PDF downloads', async () => {
    const [status, signed] = await sign();
    expect(status, JSON.stringify(signed)).toBe(200);
    expect(signed).toMatchObject({ status: 'signed', outdated_reasons: [], missing: [], prefill: { signer_name: 'Claire Dupont', in_use_since: '2026-01-12' } });
    expect(signed.history).toEqual([expect.objectContaining({ version_root: '2026.1', signer_name: 'Claire Dupont', signer_title: 'Gérante' })]);
    const pdf = await standin.request(`/attestation/signatures/${signed.history[0].id}/pdf`, { token: standin.token() });
    expect([pdf.status, pdf.headers.get('content-disposition')]).toEqual([200, `attachment; filename="attestation-${signed.history[0].signed_at.slice(0, 10)}.pdf"`]);
    expect((await call('/attestation/signatures/nope/pdf'))[1].message).toBe('ATTESTATION_SIGNATURE_NOT_FOUND');
  });

  test.each([
    ['commissioning before acquisition', { in_use_since: '2026-01-09' }, 400, 'ATTESTATION_DATES_INVERTED'],
    ['no certification', { certify: false }, 400, 'ATTESTATION_CERTIFICATION_REQUIRED'],
    ['a blank title', { signer_title: '  ' }, 400, 'ATTESTATION_FIELD_REQUIRED'],
    ['a version that is no longer current', { attestation_version_id: 'att-2025-9' }, 409, 'ATTESTATION_VERSION_CHANGED'],
  ])('refuses %s', async (_, change, status, code) => {
    const [answered, reply] = await sign(change);
    expect([answered, codeOf(reply)]).toEqual([status, code]);
    expect((await state()).history).toEqual([]);
  });

  test('is refused where the country has no such attestation', async () => {
    standin.db.prepare("UPDATE establishments SET legal_country_code = 'BE' WHERE id = ?").run(standin.shop.establishmentId);
    try {
      expect(codeOf((await sign())[1])).toBe('ATTESTATION_NOT_APPLICABLE');
      expect((await state()).status).toBe('unavailable');
    } finally {
      standin.db.prepare("UPDATE establishments SET legal_country_code = 'FR' WHERE id = ?").run(standin.shop.establishmentId);
    }
  });

  test.each([
    ['a new version of part 1', () => call('/testing/attestation/version', { method: 'PUT', body: { version_id: 'att-2026-2', version_root: '2026.2', signed_on: '2026-06-01' } }), ['new_version']],
    ['a new legal name', () => standin.db.prepare("UPDATE companies SET name = 'Cycles Renommés SAS'").run(), ['legal_name']],
    ['a new company and site number', () => {
      standin.db.prepare("UPDATE companies SET registration_number = '111222333'").run();
      standin.db.prepare("UPDATE establishments SET registration_number = '11122233300011'").run();
    }, ['company_registration', 'site_registration']],
  ])('is outdated after %s, until signed again', async (_, change, reasons) => {
    await sign();
    await change();
    expect(await state()).toMatchObject({ status: 'outdated', outdated_reasons: reasons });
    const [, again] = await sign();
    expect(again).toMatchObject({ status: 'signed', outdated_reasons: [] });
    expect(again.history).toHaveLength(2);
  });

  test('a signature given under an earlier part 1 still downloads with that part 1', async () => {
    const [, signed] = await sign();
    await call('/testing/attestation/version', { method: 'PUT', body: { version_id: 'att-2026-2', version_root: '2026.2', signed_on: '2026-06-01' } });
    const pdf = await standin.request(`/attestation/signatures/${signed.history[0].id}/pdf`, { token: standin.token() });
    const text = Buffer.from(await pdf.arrayBuffer()).toString('latin1');
    expect(text).toContain('v2026.1.x');
    expect(text).not.toContain('v2026.2.x');
  });

  test('an address change alone keeps the signature valid', async () => {
    await sign();
    standin.db.prepare("UPDATE establishments SET address_line1 = '2 rue Neuve'").run();
    expect((await state()).status).toBe('signed');
  });

  test('the preview is a PDF drawn from what is filled in, and still refuses inverted dates', async () => {
    const { version } = await state();
    const draft = await standin.request('/attestation/preview', { method: 'POST', token: standin.token(), body: JSON.stringify({ attestation_version_id: version.id, signer_name: 'Claire' }) });
    expect([draft.status, draft.headers.get('content-type')]).toEqual([200, 'application/pdf']);
    expect((await draft.arrayBuffer()).byteLength).toBeGreaterThan(0);
    const [status, reply] = await call('/attestation/preview', { body: { attestation_version_id: version.id, acquired_on: '2026-02-01', in_use_since: '2026-01-01' } });
    expect([status, codeOf(reply)]).toEqual([400, 'ATTESTATION_DATES_INVERTED']);
  });
});
