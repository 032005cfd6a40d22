import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin, type Json } from '../testing/fixture.ts';

let standin: RunningStandin;
let till: { id: string; token: string };

const call = (method: string, path: string, body?: unknown) => standin.call(path, { method, body, register: till.token });

beforeAll(async () => {
  standin = await startStandin();
  till = standin.addRegister('Caisse marquages');
  expect((await call('POST', '/sessions/open', { opening_float_cents: 0 }))[0]).toBe(201);
});
afterAll(() => standin.close());

const shop = () => standin.shop.establishmentId;
let bike: string;
beforeAll(() => {
  bike = randomUUID();
  const at = new Date().toISOString();
  standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, tracks_units, created_at, updated_at) VALUES (?, ?, 'consumable', 'Vélo ville', 90000, 20, NULL, 1, 1, ?, ?)`)
    .run(bike, shop(), at, at);
});

/** A unit of the bike on the shelf, holding a marking when one is given. */
function addUnit(fnuci: string | null = null) {
  const id = randomUUID();
  standin.db.prepare("INSERT INTO tracked_items (id, establishment_id, product_id, serial_number, state, created_at) VALUES (?, ?, ?, ?, 'in_stock', ?)").run(id, shop(), bike, `SN-${id.slice(0, 6)}`, new Date().toISOString());
  if (fnuci) standin.db.prepare("INSERT INTO unit_markings (tracked_item_id, establishment_id, fnuci, marking_origin) VALUES (?, ?, ?, 'preexisting')").run(id, shop(), fnuci);
  return id;
}

const ticket = (units: string[], unit_markings: unknown[], extra: Json = {}) => ({
  lines: [{ product_id: bike, product_name: 'Vélo ville', quantity: units.length, unit_ttc_cents: 90000, vat_rate: 20, tracked_item_ids: units }],
  unit_markings,
  ...extra,
});
const sell = (units: string[], unit_markings: unknown[], extra: Json = {}) =>
  call('POST', '/sales', ticket(units, unit_markings, { payments: [{ method: 'card', amount_cents: 90000 * units.length }], idempotency_key: randomUUID(), ...extra }));
const markingOf = (unit: string) => standin.db.prepare('SELECT fnuci, marking_origin FROM unit_markings WHERE tracked_item_id = ?').get(unit);
const unitState = (unit: string) => (standin.db.prepare('SELECT state FROM tracked_items WHERE id = ?').get(unit) as { state: string }).state;

describe('markings typed at the sale', () => {
  test('a sold unit keeps its typed number as applied, and shows to declare with the sale’s customer as owner', async () => {
    const [, customer] = await call('POST', '/customers', { first_name: 'Léa', last_name: 'Marchand', billing_address: { address_line1: '2 quai Saint-Vincent', postal_code: '69001', city: 'Lyon', country: 'France' } });
    const unit = addUnit();
    const [status, sale] = await sell([unit], [{ tracked_item_id: unit, fnuci_number: 'fc-24 6810 ab' }], { customer_id: customer.id });
    expect([status, sale.message]).toEqual([201, undefined]);
    expect(markingOf(unit)).toEqual({ fnuci: 'FC246810AB', marking_origin: 'applied' });
    const [, record] = await call('GET', `/sales/${sale.id}`);
    const [, declarable] = await call('GET', '/engraving/to-declare');
    expect(declarable.rows.find((row: Json) => row.sale_line_unit_id === record.lines[0].units[0].id)).toMatchObject({
      event: 'assignment', fnuci: 'FC246810AB', marking_origin: 'applied', receipt_number: sale.receipt_number, customer_id: customer.id, owner_name: 'Léa Marchand', gaps: [],
    });
  });

  test('a number the unit already held keeps its origin', async () => {
    const unit = addUnit('PR13579BDF');
    expect((await sell([unit], [{ tracked_item_id: unit, fnuci_number: 'pr13579bdf' }]))[0]).toBe(201);
    expect(markingOf(unit)).toEqual({ fnuci: 'PR13579BDF', marking_origin: 'preexisting' });
  });

  test('a number another unit of the shop holds is named by the precheck and refused at sale, selling nothing', async () => {
    addUnit('TK11223344');
    const unit = addUnit();
    const markings = [{ tracked_item_id: unit, fnuci_number: 'tk-1122-3344' }];
    const [checked, verdict] = await call('POST', '/sales/precheck', ticket([unit], markings));
    expect([checked, verdict.unit_blockers]).toEqual([200, [{ kind: 'marking_taken', tracked_item_id: unit, fnuci_number: 'TK11223344' }]]);
    const [status, refusal] = await sell([unit], markings);
    expect([status, refusal.message]).toEqual([409, `TRACKED_ITEM_FNUCI_TAKEN: ${unit}`]);
    expect([unitState(unit), markingOf(unit)]).toEqual(['in_stock', undefined]);
  });

  test('the precheck of markings no other unit holds has no unit blocker', async () => {
    const unit = addUnit();
    const [, verdict] = await call('POST', '/sales/precheck', ticket([unit], [{ tracked_item_id: unit, fnuci_number: 'FR99887766' }]));
    expect(verdict.unit_blockers).toEqual([]);
  });

  test('a marking on a unit the sale does not sell is refused', async () => {
    const sold = addUnit();
    const other = addUnit();
    const [status, refusal] = await sell([sold], [{ tracked_item_id: other, fnuci_number: 'ZX55667788' }]);
    expect([status, refusal.message]).toEqual([400, 'SALE_UNIT_MARKING_UNEXPECTED: unit_markings.0.tracked_item_id']);
    expect([unitState(sold), markingOf(other)]).toEqual(['in_stock', undefined]);
  });
});
