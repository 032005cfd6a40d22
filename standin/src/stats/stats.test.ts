import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { editBehindTheService } from '../testing/sealed-rows.ts';

// A week of the Paris shop, Monday 14 to Sunday 20 December 2026 (UTC+1): from 13 December 23:00 UTC
// to 20 December 22:59:59.999 UTC.
const WEEK = 'from=2026-12-13T23:00:00.000Z&to=2026-12-20T22:59:59.999Z';

let standin: RunningStandin;
let clock = new Date('2026-12-13T20:00:00Z');
let till: { id: string; token: string };
const article: Record<'tyre' | 'wheel' | 'snack', string> = { tyre: '', wheel: '', snack: '' };

function addArticle(fields: { price: number; vat: number; purchase: number | null; category: string | null; brand: string | null }) {
  const id = randomUUID();
  const at = clock.toISOString();
  standin.db
    .prepare(
      `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, purchase_price_cents, category_code, brand, created_at, updated_at)
       VALUES (?, ?, 'consumable', ?, ?, ?, 100, ?, ?, ?, ?, ?)`,
    )
    .run(id, standin.shop.establishmentId, `Article ${fields.price}`, fields.price, fields.vat, fields.purchase, fields.category, fields.brand, at, at);
  return id;
}

async function sell(at: string, productId: string, quantity: number, unit: number, vat: number, payment: { method: string; payment_scheme?: string }) {
  clock = new Date(at);
  const reply = await standin.request('/sales', {
    method: 'POST',
    token: standin.token(),
    headers: { 'X-Register': till.token },
    body: JSON.stringify({
      lines: [{ product_id: productId, product_name: 'Article', quantity, unit_ttc_cents: unit, vat_rate: vat }],
      payments: [{ ...payment, amount_cents: quantity * unit }],
      idempotency_key: randomUUID(),
    }),
  });
  expect(reply.status).toBe(201);
}

const stats = async (path: string, token = standin.token()) => {
  const reply = await standin.request(path, { token });
  return [reply.status, await reply.json()] as [number, Record<string, unknown>];
};

beforeAll(async () => {
  standin = await startStandin({ now: () => clock });
  till = standin.addRegister('Comptoir');
  const opened = await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: standin.token(), headers: { 'X-Register': till.token } });
  expect(opened.status).toBe(201);
  article.tyre = addArticle({ price: 1000, vat: 20, purchase: 500, category: 'parts', brand: 'Roule' });
  article.wheel = addArticle({ price: 2000, vat: 20, purchase: 1000, category: 'parts', brand: null });
  article.snack = addArticle({ price: 500, vat: 5.5, purchase: null, category: null, brand: null });
  // Either side of the week and of each local midnight.
  await sell('2026-12-13T22:30:00Z', article.tyre, 1, 1000, 20, { method: 'cash' }); // Sunday 13, 23:30: before
  await sell('2026-12-14T22:59:59Z', article.tyre, 1, 1000, 20, { method: 'cash' }); // Monday 14, 23:59:59
  await sell('2026-12-14T23:00:00Z', article.wheel, 1, 2000, 20, { method: 'card', payment_scheme: 'visa' }); // Tuesday 15, 00:00
  await sell('2026-12-16T10:00:00Z', article.tyre, 3, 1000, 20, { method: 'card', payment_scheme: 'visa' }); // Wednesday 16, 11:00
  await sell('2026-12-20T22:30:00Z', article.snack, 1, 500, 5.5, { method: 'cash' }); // Sunday 20, 23:30
  await sell('2026-12-20T23:00:00Z', article.snack, 1, 500, 5.5, { method: 'cash' }); // Monday 21, 00:00: after
  clock = new Date('2026-12-27T10:00:00Z');
});
afterAll(() => standin.close());

describe('the summary of a week', () => {
  test('sums the sealed sales of the shop’s local days, each once', async () => {
    const [status, summary] = await stats(`/stats/summary?${WEEK}`);
    expect(status).toBe(200);
    // HT by hand: 1000 / 1.2 = 833, 2000 / 1.2 = 1667, 3000 / 1.2 = 2500, 500 / 1.055 = 474.
    expect(summary).toMatchObject({ revenue_ttc_cents: 6500, revenue_ht_cents: 5474, ticket_count: 4, refunds_ttc_cents: 0, reconciliation: null });
    expect(summary.daily).toEqual([
      { day: '2026-12-14', ttc_cents: 1000, ht_cents: 833, ticket_count: 1 },
      { day: '2026-12-15', ttc_cents: 2000, ht_cents: 1667, ticket_count: 1 },
      { day: '2026-12-16', ttc_cents: 3000, ht_cents: 2500, ticket_count: 1 },
      { day: '2026-12-20', ttc_cents: 500, ht_cents: 474, ticket_count: 1 },
    ]);
    expect(summary.hourly).toEqual([
      { weekday: 1, hour: 23, ttc_cents: 1000, ticket_count: 1 },
      { weekday: 2, hour: 0, ttc_cents: 2000, ticket_count: 1 },
      { weekday: 3, hour: 11, ttc_cents: 3000, ticket_count: 1 },
      { weekday: 7, hour: 23, ttc_cents: 500, ticket_count: 1 },
    ]);
    expect(summary.payment_methods).toEqual([
      { method: 'card', amount_cents: 5000, count: 2, schemes: [{ scheme: 'visa', amount_cents: 5000, count: 2 }] },
      { method: 'cash', amount_cents: 1500, count: 2, schemes: [] },
    ]);
    expect(summary.vat_bands).toEqual([
      { vat_rate: 20, vat_scheme: 'normal', ht_cents: 5000, vat_cents: 1000, ttc_cents: 6000 },
      { vat_rate: 5.5, vat_scheme: 'normal', ht_cents: 474, vat_cents: 26, ttc_cents: 500 },
    ]);
    // Purchase prices are known for the tyres and the wheel: 5000 HT sold for 3000 of costs.
    expect(summary).toMatchObject({ margin_ht_cents: 2000, margin_covered_ht_cents: 5000 });
  });

  test('two windows that meet at midnight share no sale', async () => {
    const [, monday] = await stats('/stats/summary?from=2026-12-13T23:00:00.000Z&to=2026-12-14T22:59:59.999Z');
    const [, tuesday] = await stats('/stats/summary?from=2026-12-14T23:00:00.000Z&to=2026-12-15T22:59:59.999Z');
    expect([monday.revenue_ttc_cents, tuesday.revenue_ttc_cents]).toEqual([1000, 2000]);
  });

  test('an edit of a sale row behind the journal changes no total', async () => {
    const entry = standin.db.prepare("SELECT sale_id FROM journal_entries WHERE entry_type = 'sale' AND occurred_at = ?").get('2026-12-16T10:00:00.000Z') as { sale_id: string };
    editBehindTheService(standin.db, ['sales', 'sale_lines'], () => {
      standin.db.prepare('UPDATE sales SET total_ttc_cents = 1, total_ht_cents = 1 WHERE id = ?').run(entry.sale_id);
    });
    const [, summary] = await stats(`/stats/summary?${WEEK}`);
    expect(summary.revenue_ttc_cents).toBe(6500);
  });
});

describe('the breakdown', () => {
  test.for<[string, Record<string, unknown>[]]>([
    ['category', [
      { key: 'parts', label: 'parts', kind: 'group', quantity: 5, ttc_cents: 6000, ht_cents: 5000, margin_ht_cents: 2000, covered_ht_cents: 5000 },
      { key: null, label: '', kind: 'unclassified', quantity: 1, ttc_cents: 500, ht_cents: 474, margin_ht_cents: 0, covered_ht_cents: 0 },
    ]],
    ['brand', [
      { key: 'Roule', label: 'Roule', kind: 'group', quantity: 4, ttc_cents: 4000, ht_cents: 3333, margin_ht_cents: 1333, covered_ht_cents: 3333 },
      { key: null, label: '', kind: 'unclassified', quantity: 2, ttc_cents: 2500, ht_cents: 2141, margin_ht_cents: 667, covered_ht_cents: 1667 },
    ]],
  ])('by %s, with margins for an owner', async ([by, rows]) => {
    const [status, breakdown] = await stats(`/stats/breakdown?${WEEK}&by=${by}`);
    expect(status).toBe(200);
    expect(breakdown.rows).toEqual(rows);
  });

  test('by article, each named as sold', async () => {
    const [, breakdown] = await stats(`/stats/breakdown?${WEEK}&by=product`);
    expect((breakdown.rows as { key: string; quantity: number }[]).map((row) => [row.key, row.quantity])).toEqual([
      [article.tyre, 4],
      [article.wheel, 1],
      [article.snack, 1],
    ]);
  });

  test('refuses an axis it does not know', async () => {
    expect(await stats(`/stats/breakdown?${WEEK}&by=colour`)).toEqual([400, { message: 'INVALID_BY' }]);
  });
});

test('operators and registers, with the sales of nobody the shop knows apart', async () => {
  const [, operators] = await stats(`/stats/operators?${WEEK}`);
  expect(operators).toEqual({ operators: [{ user_id: standin.shop.ownerId, name: 'Test owner', role: 'owner', ticket_count: 4, revenue_cents: 6500 }], unattributed: { ticket_count: 0, revenue_cents: 0 } });
  const [, registers] = await stats(`/stats/registers?${WEEK}`);
  expect(registers).toEqual({ registers: [{ register_id: till.id, label: 'Comptoir', ticket_count: 4, revenue_cents: 6500 }], unattributed: { ticket_count: 0, revenue_cents: 0 } });
});

describe('who sees what', () => {
  const operator = (permissions: Record<string, boolean>, scopeDays = 30) => {
    const id = standin.addUser('operator', permissions);
    standin.db.prepare('UPDATE memberships SET stats_scope_days = ? WHERE user_id = ?').run(scopeDays, id);
    return standin.token({ sub: id });
  };

  test('a viewer without the purchase-price right sees no margin', async () => {
    const token = operator({ can_view_stats: true });
    const [, summary] = await stats(`/stats/summary?${WEEK}`, token);
    expect(summary).toMatchObject({ revenue_ttc_cents: 6500, margin_ht_cents: null, margin_covered_ht_cents: null });
    const [, breakdown] = await stats(`/stats/breakdown?${WEEK}&by=category`, token);
    expect((breakdown.rows as Record<string, unknown>[]).map((row) => [row.margin_ht_cents, row.covered_ht_cents])).toEqual([[null, null], [null, null]]);
  });

  // Today is Sunday 27 December in Paris: 30 days back, today included, start on 28 November.
  test.for<[string, string, number, number]>([
    ['a window from the first day of the scope', '2026-11-27T23:00:00.000Z', 30, 200],
    ['a window from the day before it', '2026-11-26T23:00:00.000Z', 30, 403],
    ['a week back within a 7-day scope', '2026-12-20T23:00:00.000Z', 7, 200],
    ['last year within a 90-day scope', '2025-01-01T00:00:00.000Z', 90, 403],
  ])('%s', async ([, from, scopeDays, expected]) => {
    const [status, body] = await stats(`/stats/summary?from=${from}&to=2026-12-27T22:59:59.999Z`, operator({ can_view_stats: true }, scopeDays));
    expect(status).toBe(expected);
    if (expected === 403) expect(String(body.message)).toMatch(/^STATS_PERIOD_OUT_OF_SCOPE/);
  });

  test('the owner sees the whole history; an operator without the right sees nothing', async () => {
    expect((await stats('/stats/summary?from=2020-01-01T00:00:00.000Z&to=2026-12-27T22:59:59.999Z'))[0]).toBe(200);
    expect((await stats(`/stats/summary?${WEEK}`, operator({})))[0]).toBe(403);
  });

  test.for([['no start', 'to=2026-12-20T22:59:59.999Z'], ['an end before the start', 'from=2026-12-20T00:00:00Z&to=2026-12-19T00:00:00Z']])('refuses %s', async ([, query]) => {
    expect(await stats(`/stats/summary?${query}`)).toEqual([400, { message: 'INVALID_PERIOD' }]);
  });
});

// Last: it closes the week's session and sells on another till.
test('once a session is closed, the revenue reads from its Z total plus what open sessions add', async () => {
  const closed = await standin.request('/sessions/close', { method: 'POST', token: standin.token(), headers: { 'X-Register': till.token }, body: JSON.stringify({ counted_cash_cents: 0, forced: true }) });
  expect(closed.status).toBe(200);
  expect((await stats(`/stats/summary?${WEEK}`))[1].reconciliation).toEqual({
    z_gross_ttc_cents: 6500, refunds_ttc_cents: 0, regularisations_ttc_cents: 0, bookings_ttc_cents: 0, open_sessions_ttc_cents: 0, net_ttc_cents: 6500, partial_day: false,
  });

  clock = new Date('2026-12-18T10:00:00Z');
  till = standin.addRegister('Atelier');
  const opened = await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: standin.token(), headers: { 'X-Register': till.token } });
  expect(opened.status).toBe(201);
  await sell('2026-12-18T10:00:00Z', article.tyre, 1, 1000, 20, { method: 'cash' });
  clock = new Date('2026-12-27T10:00:00Z');
  const [, summary] = await stats(`/stats/summary?${WEEK}`);
  expect(summary.revenue_ttc_cents).toBe(7500);
  expect(summary.reconciliation).toMatchObject({ z_gross_ttc_cents: 6500, open_sessions_ttc_cents: 1000, net_ttc_cents: 7500, partial_day: true });
});

test('a ticket discount counts once, at what it took off the ticket', async () => {
  clock = new Date('2026-12-22T10:00:00Z');
  const reply = await standin.request('/sales', {
    method: 'POST',
    token: standin.token(),
    headers: { 'X-Register': till.token },
    body: JSON.stringify({
      lines: [{ product_id: article.tyre, product_name: 'Article', quantity: 2, unit_ttc_cents: 1000, vat_rate: 20 }],
      adjustments: [{ kind: 'manual_discount', percent: 10 }],
      payments: [{ method: 'cash', amount_cents: 1800 }],
      idempotency_key: randomUUID(),
    }),
  });
  expect(reply.status).toBe(201);
  clock = new Date('2026-12-27T10:00:00Z');
  const [, summary] = await stats('/stats/summary?from=2026-12-21T23:00:00.000Z&to=2026-12-22T22:59:59.999Z');
  expect(summary).toMatchObject({ revenue_ttc_cents: 1800, ticket_count: 1, ticket_discounts_ttc_cents: 200, ticket_discount_count: 1 });
});
