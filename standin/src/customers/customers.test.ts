import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startReceiptShop, type ReceiptShop } from '../documents/receipts/receipt-shop.ts';
import type { RunningStandin } from '../testing/fixture.ts';

let shop: ReceiptShop;
let standin: RunningStandin;
let clock = Date.parse('2026-03-02T09:00:00.000Z');

beforeAll(async () => {
  shop = await startReceiptShop({ now: () => new Date(clock) });
  standin = shop.standin;
});
afterAll(() => standin.close());

type Body = Record<string, unknown> & { message?: string; id?: string };
async function call(method: string, path: string, body?: unknown, token = standin.token({ exp: Math.floor(clock / 1000) + 3600 })): Promise<[number, Body]> {
  const response = await standin.request(path, { method, token, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  const text = await response.text();
  return [response.status, text ? (JSON.parse(text) as Body) : {}];
}

async function create(body: Record<string, unknown>): Promise<Body> {
  const [status, created] = await call('POST', '/customers', body);
  expect([status, created.message]).toEqual([201, undefined]);
  return created;
}

describe('a customer record', () => {
  test('is created with what the service alone writes: full name, origin, consent dates', async () => {
    const created = await create({
      customer_type: 'individual',
      first_name: ' Julie ',
      last_name: 'Bernard',
      email: 'julie@exemple.fr',
      email_consent: true,
      sms_consent: null,
      billing_address: { address_line1: ' 12 rue Mercière ', city: '', country_code: 'fr' },
      delivery_address: { city: ' ' },
    });
    expect(created).toMatchObject({
      status: 'active',
      full_name: 'Julie Bernard',
      first_name: 'Julie',
      email_consent: true,
      email_consent_at: new Date(clock).toISOString(),
      sms_consent: null,
      origin_establishment_id: standin.shop.establishmentId,
      origin_establishment_name: expect.any(String),
      billing_address: { address_line1: '12 rue Mercière', city: null, country_code: 'FR' },
      delivery_address: null,
    });
    expect(created.sms_consent_at).toBeUndefined();
  });

  test('an update clears with empty strings, moves a consent date only when the answer changes, and keeps the rest', async () => {
    const created = await create({
      customer_type: 'individual',
      first_name: 'Marc',
      last_name: 'Petit',
      phone: '06 12 34 56 78',
      registration_number: '123',
      birth_date: '1980-05-01',
      note: 'habitué',
      email_consent: false,
    });
    const given = created.email_consent_at;
    clock += 60_000;
    const [status, updated] = await call('PATCH', `/customers/${created.id}`, {
      customer_type: 'company',
      company_name: 'Petit Cycles',
      birth_date: '',
      registration_number: '',
      phone: '',
      note: '',
      email_consent: false,
      sms_consent: true,
    });
    expect(status).toBe(200);
    expect(updated).toMatchObject({
      customer_type: 'company',
      company_name: 'Petit Cycles',
      first_name: 'Marc',
      full_name: 'Marc Petit',
      birth_date: null,
      registration_number: null,
      phone: null,
      note: null,
      email_consent: false,
      email_consent_at: given,
      sms_consent: true,
      sms_consent_at: new Date(clock).toISOString(),
      updated_at: new Date(clock).toISOString(),
    });
  });

  test.each([
    ['a company without its name', { customer_type: 'company', first_name: 'Nadia' }, 422, 'COMPANY_NAME_REQUIRED'],
    ['a lower-case country code of three letters', { billing_address: { country_code: 'fra' } }, 400, 'INVALID_COUNTRY_CODE'],
    ['a built full name', { first_name: 'Jo', full_name: 'Jo' }, 400, 'INVALID_CUSTOMER'],
    ['the retired opt-in', { first_name: 'Jo', marketing_opt_in: true }, 400, 'INVALID_CUSTOMER'],
    ['a status', { first_name: 'Jo', status: 'anonymized' }, 400, 'INVALID_CUSTOMER'],
    ['a consent date', { first_name: 'Jo', email_consent_at: '2026-01-01T00:00:00Z' }, 400, 'INVALID_CUSTOMER'],
    ['a locale outside the eight', { first_name: 'Jo', locale: 'sv' }, 400, 'INVALID_LOCALE'],
  ])('refuses %s', async (_, body, status, code) => {
    const [answered, refused] = await call('POST', '/customers', body);
    expect([answered, refused.message?.split(':')[0]]).toEqual([status, code]);
  });

  test('an e-mail address is one customer’s in a shop, whatever its case; an anonymised record frees it', async () => {
    const first = await create({ first_name: 'Anne', email: 'Anne.Roux@exemple.fr' });
    expect((await call('POST', '/customers', { first_name: 'Anne', email: 'anne.roux@EXEMPLE.fr' }))[1].message).toBe('EMAIL_ALREADY_EXISTS');
    const other = await create({ first_name: 'Paul' });
    expect((await call('PATCH', `/customers/${other.id}`, { email: 'ANNE.ROUX@exemple.fr' }))[1].message).toBe('EMAIL_ALREADY_EXISTS');
    // Saving the record with its own address is no clash.
    expect((await call('PATCH', `/customers/${first.id}`, { email: 'anne.roux@exemple.fr' }))[0]).toBe(200);
    standin.db.prepare(`UPDATE records SET data = json_set(data, '$.status', 'anonymized', '$.email', NULL) WHERE id = ?`).run(first.id);
    expect((await call('PATCH', `/customers/${other.id}`, { email: 'anne.roux@exemple.fr' }))[0]).toBe(200);
  });

  test('reading needs the right to view customers, writing the right to edit them, and only in its own shop', async () => {
    const created = await create({ first_name: 'Lise' });
    const viewer = standin.token({ sub: standin.addUser('operator', { can_view_customers: true }) });
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    expect((await call('GET', `/customers/${created.id}`, undefined, viewer))[0]).toBe(200);
    expect((await call('GET', '/customers/recent', undefined, seller))[1].message).toBe('PERMISSION_DENIED: can_view_customers');
    expect((await call('POST', '/customers', { first_name: 'Eve' }, viewer))[1].message).toBe('PERMISSION_DENIED: can_edit_customers');
    expect((await call('PATCH', `/customers/${created.id}`, { note: 'x' }, viewer))[1].message).toBe('PERMISSION_DENIED: can_edit_customers');

    const otherShop = standin.addOwnedShop();
    const elsewhere = standin.token({ establishmentId: otherShop });
    expect((await call('GET', `/customers/${created.id}`, undefined, elsewhere))[0]).toBe(404);
    expect((await call('PATCH', `/customers/${created.id}`, { note: 'x' }, elsewhere))[0]).toBe(404);
    const listed = (await call('GET', '/customers?q=Lise', undefined, elsewhere))[1];
    expect(listed).toEqual({ items: [], total: 0 });
  });
});

describe('the pickers', () => {
  test('find customers by any part of a name, company, e-mail or phone, accents and case aside', async () => {
    await create({ customer_type: 'company', company_name: 'Véloroutes du Rhône', phone: '04 78 00 11 22' });
    for (const q of ['veloroutes', 'RHÔNE', '04 78 00']) {
      const [, found] = await call('GET', `/customers?q=${encodeURIComponent(q)}`);
      expect((found.items as Body[]).map((item) => item.company_name)).toEqual(['Véloroutes du Rhône']);
    }
  });

  test('list first the customers last sold to', async () => {
    const sold = await create({ first_name: 'Hugo', last_name: 'Sellier' });
    clock += 60_000;
    await create({ first_name: 'Ines', last_name: 'Guidon' });
    clock += 60_000;
    await shop.recordSale(standin.token({ exp: Math.floor(clock / 1000) + 3600 }), sold.id);
    const [, recent] = await call('GET', '/customers/recent');
    expect((recent.items as Body[]).slice(0, 2).map((item) => item.full_name)).toEqual(['Hugo Sellier', 'Ines Guidon']);
  });

  test('address suggestions are unavailable without a geocoder', async () => {
    expect(await call('GET', '/addresses/suggest?q=12%20rue%20Merci&lang=fr')).toEqual([200, { available: false, suggestions: [] }]);
    expect((await call('GET', '/addresses/suggest?q=12%20rue&lang=sv'))[1].message).toBe('INVALID_LOCALE');
  });
});
