import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { feeOf } from './payouts.ts';

let standin: RunningStandin;
let till: { id: string; token: string };
beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true } });
  till = standin.addRegister('Comptoir');
});
afterAll(() => standin.close());

type Json = Record<string, unknown>;
async function call(path: string, init: { method?: string; body?: unknown; token?: string } = {}): Promise<[number, Json & Json[]]> {
  const reply = await standin.request(path, {
    method: init.method ?? (init.body === undefined ? 'GET' : 'POST'),
    ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }),
    token: init.token ?? standin.token(),
    headers: { 'X-Register': till.token },
  });
  const text = await reply.text();
  return [reply.status, text ? JSON.parse(text) : {}];
}

const setAddress = (line1: string | null) =>
  standin.db.prepare("UPDATE establishments SET address_line1 = ?, postal_code = '69002', city = 'Lyon' WHERE id = ?").run(line1, standin.shop.establishmentId);

describe('the terminal settings', () => {
  test('walk through onboarding, the location and pairing, in that order', async () => {
    expect((await call('/caisse/settings/stripe'))[1]).toMatchObject({ account: null, location: null, reader_count: 0, shop_address: { complete: false } });
    expect((await call('/caisse/settings/stripe/account-status'))[1]).toEqual({ linked: false, account_id: null, charges_enabled: false, details_submitted: false, billing_customer_missing: false });
    expect(await call('/caisse/settings/stripe/location', { body: {} })).toEqual([409, { message: 'NO_TARVO_LINK' }]);

    const [, link] = await call('/caisse/settings/stripe/onboarding-link', { body: {} });
    const url = new URL(link.url as string);
    expect(url.origin).toBe(standin.url);
    expect((await fetch(url)).status).toBe(200);
    expect((await fetch(url)).status).toBe(410);
    expect((await call('/caisse/settings/stripe/account-status'))[1]).toMatchObject({ linked: true, charges_enabled: true, details_submitted: true });

    expect(await call('/caisse/settings/stripe/readers', { body: { registration_code: 'simulated-wpe-one' } })).toEqual([409, { message: 'LOCATION_REQUIRED' }]);
    setAddress(null);
    expect(await call('/caisse/settings/stripe/location', { body: {} })).toEqual([409, { message: 'SHOP_ADDRESS_INCOMPLETE' }]);
    setAddress('12 rue de la République');
    expect((await call('/caisse/settings/stripe/location', { body: {} }))[1]).toMatchObject({ location: { id: expect.any(String) }, shop_address: { complete: true, country_code: 'FR' } });

    const [status, reader] = await call('/caisse/settings/stripe/readers', { body: { registration_code: 'Simulated-WPE-one', label: 'Comptoir' } });
    expect([status, reader]).toMatchObject([201, { label: 'Comptoir', compatible: true, status: 'online', busy: false, is_this_till_default: false }]);
    expect(await call('/caisse/settings/stripe/readers', { body: { registration_code: 'simulated-wpe-one' } })).toEqual([409, { message: 'READER_ALREADY_PAIRED' }]);
    expect((await call('/caisse/settings/stripe/readers', { body: { registration_code: 'not a code' } }))[1].message).toMatch(/^INVALID_REGISTRATION_CODE/);
    expect((await call('/caisse/settings/stripe'))[1]).toMatchObject({ reader_count: 1 });

    const [, readers] = await call('/caisse/settings/stripe/this-till-reader', { method: 'PUT', body: { reader_id: reader.id } });
    expect(readers).toMatchObject([{ id: reader.id, is_this_till_default: true }]);
    expect(await call('/caisse/settings/stripe/this-till-reader', { method: 'PUT', body: { reader_id: 'tmr_of_nobody' } })).toEqual([404, { message: 'READER_NOT_FOUND' }]);

    expect((await call(`/caisse/settings/stripe/readers/${reader.id as string}`, { method: 'PATCH', body: { label: 'Atelier' } }))[1]).toMatchObject({ label: 'Atelier' });
    const [, check] = await call(`/caisse/settings/stripe/readers/${reader.id as string}/test`, { body: {} });
    expect(check).toEqual({ resolves: true, compatible: true, attached_to_shop: true, online: true, idle: true, code_displayed: true, code: expect.stringMatching(/^\d{4}$/) });
    expect((await call(`/caisse/settings/stripe/readers/${reader.id as string}/test/clear`, { body: {} }))[0]).toBe(204);
    expect((await call('/caisse/settings/stripe/readers/tmr_of_nobody/test', { body: {} }))[1]).toMatchObject({ resolves: false, code_displayed: false });

    expect((await call(`/caisse/settings/stripe/readers/${reader.id as string}`, { method: 'DELETE' }))[0]).toBe(204);
    expect((await call('/caisse/settings/stripe'))[1]).toMatchObject({ reader_count: 0 });
  });

  test('are the owner\'s alone', async () => {
    const clerk = standin.token({ sub: standin.addUser('operator', { can_sell: true, can_take_caution: true }) });
    for (const [path, method] of [['/caisse/settings/stripe', 'GET'], ['/caisse/settings/stripe/onboarding-link', 'POST'], ['/caisse/settings/stripe/payouts', 'GET']] as const) {
      expect(await call(path, { method, token: clerk, ...(method === 'POST' ? { body: {} } : {}) })).toEqual([403, { message: 'PERMISSION_DENIED: owner' }]);
    }
  });
});

describe('payouts', () => {
  // The account onboarded above takes these payouts.
  test('hold the shop\'s captured sale payments by day with their commission, as a page, a PDF and a guarded CSV', async () => {
    const insert = standin.db.prepare(
      `INSERT INTO card_readers (id, establishment_id, label, created_at) VALUES ('tmr_payouts', ?, 'Payouts', '2026-01-01') ON CONFLICT DO NOTHING`,
    );
    insert.run(standin.shop.establishmentId);
    const payment = standin.db.prepare(
      `INSERT INTO card_payments (id, establishment_id, register_id, reader_id, purpose, amount_cents, status, phase, outcome, polls_left, card_brand, card_last4, created_at, ended_at)
       VALUES (?, ?, ?, 'tmr_payouts', ?, ?, ?, 'done', 'succeed', 0, 'visa', '4242', ?, ?)`,
    );
    const add = (id: string, purpose: string, amount: number, status: string, at: string) => payment.run(id, standin.shop.establishmentId, till.id, purpose, amount, status, at, at);
    add('pi_a', 'sale', 10000, 'succeeded', '2026-12-01T10:00:00.000Z');
    add('pi_b', 'sale', 2500, 'succeeded', '2026-12-01T15:00:00.000Z');
    add('pi_c', 'sale', 4000, 'refunded', '2026-12-01T16:00:00.000Z');
    add('pi_d', 'caution', 30000, 'succeeded', '2026-12-01T17:00:00.000Z');
    add('=cmd|calc', 'sale', 1000, 'succeeded', '2026-12-02T09:00:00.000Z');

    const [, first] = await call('/caisse/settings/stripe/payouts?limit=1');
    expect(first).toEqual({ payouts: [{ id: 'po_20261202', day: '2026-12-02', gross_cents: 1000, fee_cents: feeOf(1000), amount_cents: 1000 - feeOf(1000), transaction_count: 1 }], next_cursor: 'po_20261202' });
    const [, second] = await call('/caisse/settings/stripe/payouts?limit=1&cursor=po_20261202');
    expect(second).toMatchObject({ payouts: [{ id: 'po_20261201', gross_cents: 12500, fee_cents: 140 + 25 + 35 + 25, transaction_count: 2 }], next_cursor: null });
    expect((await call('/caisse/settings/stripe/payouts/po_20261201/transactions'))[1].map((row: Json) => row.payment_intent_id)).toEqual(['pi_a', 'pi_b']);

    const pdf = await standin.request('/caisse/settings/stripe/payouts/po_20261201/invoice.pdf', { token: standin.token() });
    expect([pdf.status, pdf.headers.get('content-type'), pdf.headers.get('content-disposition')]).toEqual([200, 'application/pdf', 'attachment; filename="commissions-po_20261201.pdf"']);
    expect(Buffer.from(await pdf.arrayBuffer()).subarray(0, 5).toString('latin1')).toBe('%PDF-');

    const csv = await standin.request('/caisse/settings/stripe/payouts/po_20261202/commissions.csv', { token: standin.token() });
    expect(csv.headers.get('content-disposition')).toBe('attachment; filename="commissions-po_20261202.csv"');
    const text = await csv.text();
    expect(text).toContain("'=cmd|calc;");
    expect(text.split('\r\n')[0]).toContain('Paiement;Date;Carte;Montant;Commission;Net');

    expect(await call('/caisse/settings/stripe/payouts/po_20990101/transactions')).toEqual([404, { message: 'PAYOUT_NOT_FOUND' }]);
    expect(await call('/caisse/settings/stripe/payouts?cursor=../x')).toEqual([400, { message: 'INVALID_CURSOR' }]);
  });
});
