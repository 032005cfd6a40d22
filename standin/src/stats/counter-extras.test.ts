import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

// One day of the Paris shop, Wednesday 16 December 2026: a pack, a line priced by a rule, an
// article without a purchase price, and what the drawer paid out.
const DAY = 'from=2026-12-15T23:00:00.000Z&to=2026-12-16T22:59:59.999Z';

let standin: RunningStandin;
let clock = new Date('2026-12-16T08:00:00Z');
let till: { id: string; token: string };
let ruleId = '';
let packId = '';

const shopId = () => standin.shop.establishmentId;
async function post(path: string, body: unknown) {
  const reply = await standin.request(path, { method: 'POST', token: standin.token(), headers: { 'X-Register': till.token }, body: JSON.stringify(body) });
  const answer = (await reply.json()) as Record<string, unknown>;
  expect(reply.status, JSON.stringify(answer)).toBeLessThan(300);
  return answer;
}
function addArticle(price: number, purchase: number | null, type = 'consumable', pack: unknown = null) {
  const id = randomUUID();
  standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, purchase_price_cents, pack, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 20, 100, ?, ?, ?, ?)`)
    .run(id, shopId(), type, `Article ${price}`, price, purchase, pack === null ? null : JSON.stringify(pack), clock.toISOString(), clock.toISOString());
  return id;
}
const line = (productId: string, quantity: number, unit: number, extra: Record<string, unknown> = {}) => ({ product_id: productId, product_name: 'Article', quantity, unit_ttc_cents: unit, vat_rate: 20, ...extra });
const sale = (at: string, body: Record<string, unknown>, total: number) => {
  clock = new Date(at);
  return post('/sales', { lines: [], ...body, payments: [{ method: 'cash', amount_cents: total }], idempotency_key: randomUUID() });
};
const summary = async (token = standin.token()) => (await (await standin.request(`/stats/summary?${DAY}`, { token })).json()) as Record<string, unknown>;

beforeAll(async () => {
  standin = await startStandin({ now: () => clock });
  till = standin.addRegister('Comptoir');
  await post('/sessions/open', { opening_float_cents: 10_000 });
  const pump = addArticle(2000, 1200);
  const frame = addArticle(1000, 600);
  const tube = addArticle(500, null);
  packId = addArticle(1500, null, 'pack', { pricing_mode: 'fixed', slots: [{ name: 'Cadre', quantity: 1, options: [{ product_id: frame }] }, { name: 'Chambres', quantity: 2, options: [{ product_id: tube }] }] });
  const rule = await post(`/establishments/${shopId()}/price-rules`, {
    label: 'Dès 2',
    priority: 0,
    active: true,
    phase: 'competing',
    definition: { scope: { kind: 'products', productIds: [pump] }, conditions: [], ladder: { measure: 'quantity', grouping: 'article', steps: [{ from: 2, effect: { kind: 'percent_off', params: { basisPoints: 1000 } } }] } },
  });
  ruleId = String(rule.id);
  const { current_version_id: versionId } = standin.db.prepare('SELECT current_version_id FROM price_rules WHERE id = ?').get(ruleId) as { current_version_id: string };
  // Two pumps at 18.00 instead of 20.00: 4.00 off by the rule.
  await sale('2026-12-16T09:00:00Z', { lines: [line(pump, 2, 1800, { price_rule: { version_id: versionId, list_unit_ttc_cents: 2000 } })] }, 3600);
  // Two packs at 15.00: a frame and two tubes each, spread by list price (frame 7.50, tube 3.75).
  const choice = (slot: number, quantity: number, productId: string, unit: number) => ({ slot_position: slot, slot_quantity: quantity, product_id: productId, product_name: 'Composant', unit_ttc_cents: unit, vat_rate: 20 });
  await sale('2026-12-16T10:00:00Z', { packs: [{ pack_product_id: packId, quantity: 2, pricing_mode: 'fixed', pack_price_cents: 1500, choices: [choice(0, 1, frame, 1000), choice(1, 2, tube, 500)] }] }, 3000);
  // Paid out: 7.00 of supplies, and 3.00 of food given back by its cancellation.
  clock = new Date('2026-12-16T11:00:00Z');
  await post('/cash-movements', { direction: 'out', category: 'supplies', amount_cents: 700, idempotency_key: randomUUID() });
  const food = await post('/cash-movements', { direction: 'out', category: 'food', amount_cents: 300, idempotency_key: randomUUID() });
  await post(`/cash-movements/${String(food.id)}/reverse`, { idempotency_key: randomUUID() });
  clock = new Date('2026-12-27T10:00:00Z');
});
afterAll(() => standin.close());

describe('the counter’s further figures', () => {
  test('packs, price rules and the funnel, from the sealed sales', async () => {
    const figures = await summary();
    // HT by hand: frames 1500 / 1.2 = 1250, tubes 1500 / 1.2 = 1250.
    expect(figures.top_packs).toEqual([{ key: packId, label: expect.any(String), quantity: 2, ttc_cents: 3000, ht_cents: 2500 }]);
    expect(figures.price_rules).toEqual([{ key: ruleId, label: 'Dès 2', line_count: 1, discount_ttc_cents: 400 }]);
    expect(figures.funnel).toEqual({ counter_collected_ttc_cents: 6600, online_collected_ttc_cents: 0, booked_ttc_cents: 0, bookings_recorded: false });
  });

  test('profitability: the margin, what the goods cost, the charges paid out and what is left', async () => {
    // HT by hand: pumps 3600 / 1.2 = 3000 for 2 × 1200; frames 1500 / 1.2 = 1250 for 2 × 600; the tubes' cost is unknown.
    const figures = await summary();
    expect(figures.profitability).toEqual({ margin_ht_cents: 600 + 50, purchase_costs_ht_cents: 2400 + 1200, charges_outside_margin_cents: 700, net_margin_ht_cents: 650 - 700 });
  });

  test('a viewer who may not see purchase prices reads no profitability', async () => {
    const figures = await summary(standin.token({ sub: standin.addUser('operator', { can_view_stats: true }) }));
    expect(figures.profitability).toBeNull();
  });
});
