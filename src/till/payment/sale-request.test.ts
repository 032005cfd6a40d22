// The sale body the till builds for a ticket holding packs, recorded by the real stand-in: the
// service prices the packs again and must reach the very total the till collected.
import { randomUUID } from 'node:crypto';
import type { ProductRecord } from '@tarvo/caisse-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../../../standin/src/testing/fixture.ts';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { priceTicketState, type RuleApplier } from '../ticket/ticket-lines.ts';
import { BLANK_TICKET, type PackChoiceOnTicket, type TicketPack } from '../ticket/ticket-state.ts';
import { precheckBody, ticketBody } from './sale-request.ts';

let standin: RunningStandin;
let frame: ProductRecord, carbon: ProductRecord, tube: ProductRecord;
beforeAll(async () => {
  standin = await startStandin();
  frame = stock(sampleProduct({ name: `frame-${randomUUID()}`, price_cents: 1000, stock_qty: 10 }));
  carbon = stock(sampleProduct({ name: `carbon-${randomUUID()}`, price_cents: 1700, stock_qty: 10 }));
  tube = stock(sampleProduct({ name: `tube-${randomUUID()}`, price_cents: 333, stock_qty: 10, eco_part_ttc_cents: 50 }));
});
afterAll(() => standin.close());

function stock(product: ProductRecord, pack: unknown = null): ProductRecord {
  const at = new Date().toISOString();
  standin.db
    .prepare(
      `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, eco_part_ttc_cents, pack, created_at, updated_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    )
    .run(product.id, standin.shop.establishmentId, product.type, product.name, product.price_cents, product.vat_rate, product.stock_qty, product.eco_part_ttc_cents,
      pack === null ? null : JSON.stringify(pack), at, at);
  return product;
}

const choice = (slotPosition: number, slotQuantity: number, product: ProductRecord, fields: Partial<PackChoiceOnTicket> = {}): PackChoiceOnTicket => ({
  slotPosition, slotName: `slot ${slotPosition}`, slotQuantity, product, variant: null, priceOverrideCents: null, extraCents: 0, trackedItemIds: [], ...fields,
});

function packOnTicket(pricingMode: 'components' | 'fixed', price: number | null, slots: unknown[], fields: Pick<TicketPack, 'quantity' | 'lineDiscount' | 'choices'>): TicketPack {
  const product = stock(sampleProduct({ name: `pack-${randomUUID()}`, type: 'pack', price_cents: price, stock_qty: null }), { pricing_mode: pricingMode, slots });
  return { key: `pack-${product.id}`, product, pricingMode, packPriceCents: price ?? 0, ...fields };
}

const noRules: RuleApplier = (lines) => lines.map((line) => ({ ...line, rulePrice: null, nudge: null }));

test.each([
  {
    case: 'a fixed-price pack with a supplement, its refused discount left out as the till priced it',
    pack: () =>
      packOnTicket('fixed', 1999, [
        { name: 'Cadre', quantity: 1, options: [{ product_id: frame.id }, { product_id: carbon.id, extra_cents: 500 }] },
        { name: 'Chambres', quantity: 2, options: [{ product_id: tube.id }] },
      ], { quantity: 2, lineDiscount: { type: 'amount', value: 99_999 }, choices: [choice(0, 1, carbon, { extraCents: 500 }), choice(1, 2, tube)] }),
  },
  {
    case: 'a components-priced pack with a slot price and a percent discount',
    pack: () =>
      packOnTicket('components', null, [
        { name: 'Cadre', quantity: 1, options: [{ product_id: frame.id, price_override_cents: 901 }] },
        { name: 'Chambres', quantity: 3, options: [{ product_id: tube.id }] },
      ], { quantity: 1, lineDiscount: { type: 'percent', value: 7 }, choices: [choice(0, 1, frame, { priceOverrideCents: 901 }), choice(1, 3, tube)] }),
  },
])('the service records $case at the till’s total', async ({ pack }) => {
  const ticket = { ...BLANK_TICKET, packs: [pack()] };
  const priced = priceTicketState(ticket, { currency: 'EUR', policy: { kind: 'none' }, applyRules: noRules });
  expect(priced.unpriced).toBe(false);
  const till = standin.addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
  const headers = { 'X-Register': till.token };
  expect((await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: standin.token(), headers })).status).toBe(201);
  const body = { ...ticketBody(ticket, priced), payments: [{ method: 'card', amount_cents: priced.totalCents }], idempotency_key: randomUUID() };
  const reply = await standin.request('/sales', { method: 'POST', body: JSON.stringify(body), token: standin.token(), headers });
  const sale = (await reply.json()) as { total_ttc_cents: number; packs: { total_ttc_cents: number }[] };
  expect([reply.status, sale.total_ttc_cents, sale.packs[0]?.total_ttc_cents]).toEqual([201, priced.totalCents, priced.totalCents]);
});

test.each([
  [1, []],
  [6, ['tube']],
])('the precheck of %i pack(s) of two tubes each sees the tubes on the shelf: short %j', async (quantity, short) => {
  const pack = packOnTicket('components', null, [
    { name: 'Cadre', quantity: 1, options: [{ product_id: frame.id }] },
    { name: 'Chambres', quantity: 2, options: [{ product_id: tube.id }] },
  ], { quantity, lineDiscount: null, choices: [choice(0, 1, frame), choice(1, 2, tube)] });
  const ticket = { ...BLANK_TICKET, packs: [pack] };
  const priced = priceTicketState(ticket, { currency: 'EUR', policy: { kind: 'none' }, applyRules: noRules });
  const reply = await standin.request('/sales/precheck', { method: 'POST', body: JSON.stringify(precheckBody(ticket, priced)), token: standin.token() });
  const verdict = (await reply.json()) as { short: { product_id: string }[]; pack_faults: unknown[]; price_faults: unknown[] };
  expect(reply.status).toBe(200);
  expect(verdict.short.map((entry) => (entry.product_id === tube.id ? 'tube' : entry.product_id))).toEqual(short);
  expect([verdict.pack_faults, verdict.price_faults]).toEqual([[], []]);
});

test('a promo code goes by its id, before the manual discount, and the service reaches the till’s total from its own record', async () => {
  const wheel = stock(sampleProduct({ name: `wheel-${randomUUID()}`, price_cents: 10000, stock_qty: 10 }));
  const day = new Date().toISOString().slice(0, 10);
  const created = await standin.request(`/establishments/${standin.shop.establishmentId}/promo-codes`, {
    method: 'POST',
    token: standin.token(),
    // A day either side of today, whatever the shop's time zone makes of the instant.
    body: JSON.stringify({ code: `P-${randomUUID().slice(0, 6).toUpperCase()}`, valid_from: '2000-01-01', valid_until: `${Number(day.slice(0, 4)) + 1}-12-31`, discount_percent: 15 }),
  });
  const code = (await created.json()) as { id: string; code: string };
  const ticket = {
    ...BLANK_TICKET,
    cart: [{ product: wheel, variant: null, quantity: 1, unit_ttc_cents: 10000, priceOrigin: 'catalogue' as const }],
    discount: { type: 'percent' as const, value: 10 },
    // The till's own figure is not what the service takes.
    appliedPromoCode: { id: code.id, code: code.code, discountPercent: 15, discountCents: null, minCartCents: null },
  };
  const priced = priceTicketState(ticket, { currency: 'EUR', policy: { kind: 'none' }, applyRules: noRules });
  expect(priced.totalCents).toBe(7650);
  const body = ticketBody(ticket, priced);
  expect(body.adjustments).toEqual([{ kind: 'promo_code', promo_code_id: code.id }, { kind: 'manual_discount', percent: 10 }]);

  const till = standin.addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
  const headers = { 'X-Register': till.token };
  expect((await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: standin.token(), headers })).status).toBe(201);
  const reply = await standin.request('/sales', { method: 'POST', body: JSON.stringify({ ...body, payments: [{ method: 'card', amount_cents: 7650 }], idempotency_key: randomUUID() }), token: standin.token(), headers });
  expect([reply.status, ((await reply.json()) as { total_ttc_cents: number }).total_ttc_cents]).toEqual([201, 7650]);
});

test('the chosen units of a line and the numbers typed for them go with the sale, which keeps each number on its unit', async () => {
  const bike = stock(sampleProduct({ name: `bike-${randomUUID()}`, price_cents: 50000, stock_qty: null }));
  standin.db.prepare('UPDATE products SET tracks_units = 1 WHERE id = ?').run(bike.id);
  const units = ['a', 'b'].map((serial) => {
    const id = randomUUID();
    standin.db.prepare("INSERT INTO tracked_items (id, establishment_id, product_id, serial_number, state, created_at) VALUES (?, ?, ?, ?, 'in_stock', ?)").run(id, standin.shop.establishmentId, bike.id, `SN-${serial}-${id.slice(0, 4)}`, new Date().toISOString());
    return id;
  });
  const ticket = {
    ...BLANK_TICKET,
    cart: [{ product: { ...bike, tracks_units: true }, variant: null, quantity: 2, unit_ttc_cents: 50000, priceOrigin: 'catalogue' as const, trackedItemIds: units }],
    // A number left blank, and one for a unit no longer on the ticket, are not sent.
    unitMarkings: { [units[0]!]: ' fc-1357 9024 ', [units[1]!]: '  ', 'removed-unit': 'FC99999999' },
  };
  const priced = priceTicketState(ticket, { currency: 'EUR', policy: { kind: 'none' }, applyRules: noRules });
  const body = ticketBody(ticket, priced);
  expect([body.lines[0]?.tracked_item_ids, body.unit_markings]).toEqual([units, [{ tracked_item_id: units[0], fnuci_number: 'fc-1357 9024' }]]);
  expect(precheckBody(ticket, priced).unit_markings).toEqual(body.unit_markings);

  const till = standin.addRegister(`Caisse ${randomUUID().slice(0, 4)}`);
  const headers = { 'X-Register': till.token };
  expect((await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: standin.token(), headers })).status).toBe(201);
  const reply = await standin.request('/sales', { method: 'POST', body: JSON.stringify({ ...body, payments: [{ method: 'card', amount_cents: 100000 }], idempotency_key: randomUUID() }), token: standin.token(), headers });
  expect(reply.status).toBe(201);
  const kept = standin.db.prepare(`SELECT tracked_item_id, fnuci FROM unit_markings WHERE tracked_item_id IN (?, ?)`).all(...units);
  expect(kept).toEqual([{ tracked_item_id: units[0], fnuci: 'FC13579024' }]);
});
