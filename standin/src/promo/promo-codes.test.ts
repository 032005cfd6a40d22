import { randomUUID } from 'node:crypto';
import { businessDayOf, nextDay } from '@tarvo/caisse-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;
let base: string;
beforeAll(async () => {
  standin = await startStandin();
  base = `/establishments/${standin.shop.establishmentId}/promo-codes`;
});
afterAll(() => standin.close());

const today = () => businessDayOf(new Date(), 'Europe/Paris');
const dayBefore = (day: string) => new Date(Date.parse(`${day}T00:00:00Z`) - 86_400_000).toISOString().slice(0, 10);

const call = (method: string, path: string, body?: unknown, { till, token }: { till?: { token: string }; token?: string } = {}) =>
  standin.call(path, { method, body, token, register: till?.token });

const newCode = (fields: Json = {}) => ({ code: `C-${randomUUID().slice(0, 8).toUpperCase()}`, valid_from: dayBefore(today()), valid_until: nextDay(today()), discount_percent: 10, ...fields });

async function created(fields: Json = {}) {
  const [status, code] = await call('POST', base, newCode(fields));
  expect(status).toBe(201);
  return code as Json & { id: string; code: string };
}

const addArticle = (priceCents: number) => standin.addArticle({ price_cents: priceCents });

let till: { id: string; token: string };
beforeAll(async () => {
  till = standin.addRegister('Caisse promo');
  expect((await call('POST', '/sessions/open', { opening_float_cents: 0 }, { till }))[0]).toBe(201);
});

const saleBody = (articleId: string, unitCents: number, paidCents: number, adjustments: Json[]) => ({
  lines: [{ product_id: articleId, product_name: 'Article', quantity: 1, unit_ttc_cents: unitCents, vat_rate: 20 }],
  adjustments,
  payments: [{ method: 'cash', amount_cents: paidCents }],
  idempotency_key: randomUUID(),
});
const sell = (codeId: string, unitCents: number, paidCents: number, token?: string) =>
  call('POST', '/sales', saleBody(addArticle(unitCents), unitCents, paidCents, [{ kind: 'promo_code', promo_code_id: codeId }]), { till, token });

describe('managing codes', () => {
  test('a code is created once under its name, archived and unarchived, and filtered by state', async () => {
    const code = await created({ min_cart_cents: 5000, max_uses: 3, description: ' Été ' });
    expect(code).toMatchObject({ discount_percent: 10, discount_cents: null, min_cart_cents: 5000, max_uses: 3, uses_count: 0, archived_at: null, description: 'Été' });
    expect(await call('POST', base, newCode({ code: code.code }))).toEqual([409, { message: `PROMO_CODE_ALREADY_EXISTS: ${code.code}` }]);

    const [, archived] = await call('POST', `${base}/${code.id}/archive`);
    expect(archived.archived_at).toEqual(expect.any(String));
    const ids = async (filter: string) => ((await call('GET', `${base}?filter=${filter}`))[1] as unknown as Json[]).map((entry) => entry.id);
    expect(await ids('archived')).toContain(code.id);
    expect(await ids('active')).not.toContain(code.id);
    // An archived code keeps its name.
    expect((await call('POST', base, newCode({ code: code.code })))[0]).toBe(409);
    expect((await call('POST', `${base}/${code.id}/unarchive`))[1].archived_at).toBeNull();
    expect(await ids('all')).toContain(code.id);
    expect(await call('GET', `${base}?filter=recent`)).toEqual([400, { message: 'INVALID_PROMO_CODE: filter: active, archived or all' }]);
  });

  test.each([
    ['both discounts', { discount_cents: 1000 }, 'discount_percent'],
    ['neither discount', { discount_percent: null }, 'discount_percent'],
    ['a name that is not normalised', { code: 'été 2026' }, 'code'],
    ['an end before the start', { valid_until: '2020-01-01' }, 'valid_until'],
  ])('refuses %s', async (_, change, field) => {
    const [status, reply] = await call('POST', base, newCode(change));
    expect([status, reply.message]).toEqual([400, `INVALID_PROMO_CODE: ${field}`]);
  });

  test('rights and shops: an operator needs the right, another shop is not found', async () => {
    const cashier = standin.token({ sub: standin.addUser('operator', { can_sell: true, can_apply_promo_code: true }) });
    expect((await call('POST', base, newCode(), { token: cashier }))[0]).toBe(403);
    expect((await call('GET', `${base}/available`, undefined, { token: cashier }))[0]).toBe(200);
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    expect((await call('GET', `${base}/available`, undefined, { token: seller }))[0]).toBe(403);
    expect((await call('GET', `/establishments/${randomUUID()}/promo-codes`))[0]).toBe(404);
    expect((await call('POST', `${base}/${randomUUID()}/archive`))[0]).toBe(404);
  });
});

describe('a sale with a code', () => {
  test('takes the discount the code gives, not the figure the till sends, and counts the use', async () => {
    const code = await created({ discount_cents: 1000, discount_percent: null });
    const [status, sale] = await sell(code.id, 6000, 5000);
    expect(status).toBe(201);
    expect(sale.total_ttc_cents).toBe(5000);
    expect(sale.adjustments).toEqual([expect.objectContaining({ kind: 'promo_code', promo_code_id: code.id, label: code.code, amount_cents: 1000 })]);
    // A till that pays the full price for a reduced ticket is refused: the service's total stands.
    expect((await sell(code.id, 6000, 6000))[1].message).toMatch(/^PAYMENT_TOTAL_MISMATCH/);

    const [, usage] = await call('GET', `${base}/${code.id}/usage?from=${today()}&to=${today()}&limit=15`);
    expect(usage).toMatchObject({ total: 1, period_discount_cents: 1000, items: [{ document: sale.receipt_number, amount_cents: 1000, operator: 'Test owner' }] });
    expect((await call('GET', `${base}/available`))[1]).toContainEqual(expect.objectContaining({ id: code.id, uses_count: 1 }));
  });

  test.each([
    ['expired', { valid_from: dayBefore(dayBefore(today())), valid_until: dayBefore(today()) }, 6000, 'PROMO_CODE_EXPIRED'],
    ['not yet valid', { valid_from: nextDay(today()), valid_until: nextDay(nextDay(today())) }, 6000, 'PROMO_CODE_NOT_YET_VALID'],
    ['below its minimum', { min_cart_cents: 5000 }, 4500, 'PROMO_CODE_BELOW_MINIMUM_CART'],
  ])('is refused when the code is %s', async (_, fields, unitCents, refusal) => {
    const code = await created(fields);
    const [status, reply] = await sell(code.id, unitCents, unitCents - Math.round(unitCents / 10));
    expect([status, reply.message]).toEqual([409, `${refusal}: ${code.id}`]);
  });

  test('is refused for an archived code, an unknown one and a cashier without the right', async () => {
    const code = await created();
    await call('POST', `${base}/${code.id}/archive`);
    expect((await sell(code.id, 1000, 900))[1].message).toBe(`PROMO_CODE_ARCHIVED: ${code.id}`);
    expect((await sell(randomUUID(), 1000, 900))[1].message).toMatch(/^PROMO_CODE_NOT_FOUND/);
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true, can_view_catalogue: true }) });
    expect(await sell(code.id, 1000, 900, seller)).toEqual([403, { message: 'PERMISSION_DENIED: can_apply_promo_code' }]);
  });

  test('two sales racing for the last use: one is recorded, the other refused as exhausted', async () => {
    const code = await created({ max_uses: 2 });
    expect((await sell(code.id, 1000, 900))[0]).toBe(201);
    const replies = await Promise.all([sell(code.id, 1000, 900), sell(code.id, 1000, 900)]);
    expect(replies.map(([status]) => status).sort()).toEqual([201, 409]);
    expect(replies.find(([status]) => status === 409)![1].message).toBe(`PROMO_CODE_MAX_USES_REACHED: ${code.id}`);
    const [, after] = await call('GET', `${base}/${code.id}`);
    expect(after.uses_count).toBe(2);
    expect((await call('GET', `${base}/${code.id}/usage`))[1].total).toBe(2);
  });
});
