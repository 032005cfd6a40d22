import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
let till: { token: string };
beforeAll(async () => {
  standin = await startStandin();
  till = standin.addRegister('Caisse retours');
  expect((await call('POST', '/sessions/open', { opening_float_cents: 10_000 })).status).toBe(201);
});
afterAll(() => standin.close());

type Json = Record<string, unknown>;

async function call(method: string, path: string, body?: unknown) {
  const reply = await standin.request(path, { method, ...(body === undefined ? {} : { body: JSON.stringify(body) }), token: standin.token(), headers: { 'X-Register': till.token } });
  return { status: reply.status, body: (await reply.json()) as Json };
}

const at = () => new Date().toISOString();

/** A serialised article, its stock counted or not, and two units of it on the shelf. */
function twoBikes(stock: number | null = 2) {
  const product = randomUUID();
  standin.db
    .prepare(
      `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, tracks_units, created_at, updated_at)
       VALUES (?, ?, 'consumable', 'Vélo route', 90000, 20, ?, 1, 1, ?, ?)`,
    )
    .run(product, standin.shop.establishmentId, stock, at(), at());
  const units = ['SN-A', 'SN-B'].map((serial) => {
    const id = randomUUID();
    standin.db.prepare("INSERT INTO tracked_items (id, establishment_id, product_id, serial_number, state, created_at) VALUES (?, ?, ?, ?, 'in_stock', ?)").run(id, standin.shop.establishmentId, product, serial, at());
    return id;
  });
  return { product, units };
}

const stateOf = (id: string) => (standin.db.prepare('SELECT state FROM tracked_items WHERE id = ?').get(id) as { state: string }).state;

type Returnable = { sale_entry_id: string; lines: { sale_line_id: string; refundable_quantity: number; units: { id: string; identifier: string }[] }[] };

async function soldPair(stock?: number | null) {
  const bikes = twoBikes(stock);
  const sold = await call('POST', '/sales', {
    lines: [{ product_id: bikes.product, product_name: 'Vélo route', quantity: 2, unit_ttc_cents: 90_000, vat_rate: 20, tracked_item_ids: bikes.units }],
    payments: [{ method: 'cash', amount_cents: 180_000 }],
    idempotency_key: randomUUID(),
  });
  expect([sold.status, sold.body.message]).toEqual([201, undefined]);
  const returnable = (await call('GET', `/returns/sale/${sold.body.id}`)).body as Returnable;
  return { saleId: sold.body.id as string, bikes, returnable };
}

test.each([
  ['counted', 2],
  ['not counted', null],
])('returning the second of two serialised units (stock %s) marks that unit returned, and restocking puts that one back on the shelf', async (_, stock) => {
  const { saleId, bikes, returnable } = await soldPair(stock);
  const line = returnable.lines[0]!;
  expect(line.units.map((unit) => unit.identifier)).toEqual(['SN-A', 'SN-B']);
  const second = line.units[1]!.id;

  const recorded = await call('POST', '/returns', {
    idempotency_key: randomUUID(),
    origin: { sale_entry_id: returnable.sale_entry_id },
    refund: { lines: [{ sale_line_id: line.sale_line_id, quantity: 1, sale_line_unit_ids: [second] }], packs: [] },
    settlement: 'cash_back',
    replacement: null,
  });
  expect([recorded.status, recorded.body.message]).toEqual([201, undefined]);

  const record = (await call('GET', `/sales/${saleId}`)).body as { lines: { units: { identifier: string; returned: boolean }[] }[] };
  expect(record.lines[0]!.units).toEqual([expect.objectContaining({ identifier: 'SN-A', returned: false }), expect.objectContaining({ identifier: 'SN-B', returned: true })]);
  const again = (await call('GET', `/returns/sale/${saleId}`)).body as Returnable;
  expect(again.lines[0]!.units.map((unit) => unit.identifier)).toEqual(['SN-A']);
  expect([stateOf(bikes.units[0]!), stateOf(bikes.units[1]!)]).toEqual(['sold', 'sold']);

  const refundEntry = (recorded.body.refund as { journal_entry_id: string }).journal_entry_id;
  const restocked = await call('POST', `/sale/refund/${refundEntry}/restock`, { units: 1 });
  expect([restocked.status, restocked.body.message]).toEqual([200, undefined]);
  expect([stateOf(bikes.units[0]!), stateOf(bikes.units[1]!)]).toEqual(['sold', 'in_stock']);
  expect(restocked.body).toMatchObject({ refunded_units: 1, pending_units: 0 });
  // Asked again, nothing more comes back.
  expect((await call('POST', `/sale/refund/${refundEntry}/restock`, { units: 1 })).body).toMatchObject({ stock_movement_ids: [], pending_units: 0 });
});

test('a unit already returned, or one of another line, is refused and nothing is recorded', async () => {
  const { returnable } = await soldPair();
  const other = await soldPair();
  const line = returnable.lines[0]!;
  const returnOf = (unitIds: string[], quantity = unitIds.length) => ({
    idempotency_key: randomUUID(),
    origin: { sale_entry_id: returnable.sale_entry_id },
    refund: { lines: [{ sale_line_id: line.sale_line_id, quantity, sale_line_unit_ids: unitIds }], packs: [] },
    settlement: 'cash_back',
    replacement: null,
  });
  expect((await call('POST', '/returns', returnOf([line.units[0]!.id]))).status).toBe(201);
  const cases: [string[], number, number, string][] = [
    [[line.units[0]!.id], 1, 409, 'REFUND_QUANTITY_EXCEEDS_REFUNDABLE'],
    [[other.returnable.lines[0]!.units[0]!.id], 1, 400, 'INVALID_REFUND_LINE'],
    [[line.units[1]!.id, line.units[1]!.id], 1, 400, 'INVALID_REFUND_LINE'],
  ];
  for (const [unitIds, quantity, status, code] of cases) {
    const refused = await call('POST', '/returns', returnOf(unitIds, quantity));
    expect([refused.status, String(refused.body.message).split(':')[0]]).toEqual([status, code]);
  }
  const units = standin.db.prepare('SELECT returned FROM sale_line_units WHERE sale_line_id = ? ORDER BY rowid').all(line.sale_line_id);
  expect(units).toEqual([{ returned: 1 }, { returned: 0 }]);
});

/** Two packs of one serialised bike each, sold: the bikes' line holds both units, as the sale keeps them. */
async function soldPacks() {
  const bikes = twoBikes(null);
  const pack = randomUUID();
  standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, pack, created_at, updated_at) VALUES (?, ?, 'pack', 'Pack vélo', 90000, 20, ?, ?, ?)`)
    .run(pack, standin.shop.establishmentId, JSON.stringify({ pricing_mode: 'fixed', slots: [{ name: 'Vélo', quantity: 1, options: [{ product_id: bikes.product }] }] }), at(), at());
  const choice = { slot_position: 0, slot_quantity: 1, product_id: bikes.product, product_name: 'Vélo route', unit_ttc_cents: 90_000, vat_rate: 20 };
  const sold = await call('POST', '/sales', {
    lines: [],
    packs: [{ pack_product_id: pack, quantity: 2, pricing_mode: 'fixed', pack_price_cents: 90_000, choices: [choice] }],
    payments: [{ method: 'cash', amount_cents: 180_000 }],
    idempotency_key: randomUUID(),
  });
  expect([sold.status, sold.body.message]).toEqual([201, undefined]);
  const saleId = sold.body.id as string;
  const lineId = (standin.db.prepare('SELECT id FROM sale_lines WHERE sale_id = ?').get(saleId) as { id: string }).id;
  for (const unit of bikes.units) {
    standin.db.prepare("UPDATE tracked_items SET state = 'sold' WHERE id = ?").run(unit);
    standin.db.prepare('INSERT INTO sale_line_units (id, sale_id, sale_line_id, tracked_item_id) VALUES (?, ?, ?, ?)').run(randomUUID(), saleId, lineId, unit);
  }
  const returnable = (await call('GET', `/returns/sale/${saleId}`)).body as Returnable & { packs: { sale_pack_id: string }[] };
  return { saleId, bikes, returnable, packId: returnable.packs[0]!.sale_pack_id };
}

test('each pack returned takes back its line’s first unit still out: no later return offers it, and restocking puts that one back', async () => {
  const { saleId, bikes, returnable, packId } = await soldPacks();
  expect(returnable.lines[0]!.units.map((unit) => unit.identifier)).toEqual(['SN-A', 'SN-B']);
  const returnPack = async () => {
    const recorded = await call('POST', '/returns', {
      idempotency_key: randomUUID(),
      origin: { sale_entry_id: returnable.sale_entry_id },
      refund: { lines: [], packs: [{ sale_pack_id: packId, quantity: 1 }] },
      settlement: 'cash_back',
      replacement: null,
    });
    expect([recorded.status, recorded.body.message]).toEqual([201, undefined]);
    return (recorded.body.refund as { journal_entry_id: string }).journal_entry_id;
  };
  const offered = async () => ((await call('GET', `/returns/sale/${saleId}`)).body as Returnable).lines[0]!.units.map((unit) => unit.identifier);
  const restock = async (refundEntry: string) => {
    const restocked = await call('POST', `/sale/refund/${refundEntry}/restock`, { units: 1 });
    expect([restocked.status, restocked.body.message]).toEqual([200, undefined]);
    return [stateOf(bikes.units[0]!), stateOf(bikes.units[1]!)];
  };

  const first = await returnPack();
  expect(await offered()).toEqual(['SN-B']);
  expect(await restock(first)).toEqual(['in_stock', 'sold']);
  const second = await returnPack();
  expect(await offered()).toEqual([]);
  expect(await restock(second)).toEqual(['in_stock', 'in_stock']);
});
