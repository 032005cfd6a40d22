// The demo's marked bikes: the Annecy shop sold one to a customer whose record is complete, one to
// a customer whose record lacks an address and a last name, and one long ago, before the origin of
// markings was kept. Each sale goes through the sale's own recording, in a closed session of a till
// of that shop, so that its entry is sealed like any other; the Lyon shop's journal stays empty.

import type { SaleBody } from '@tarvo/caisse-core';
import { createCustomer } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { recordSale } from '../sales/record-sale.ts';

const DAY_MS = 86_400_000;

// In the order they were sold: receipts and the chain follow the clock.
const BIKES = [
  { serial: 'ANC-0042', fnuci: 'FC5B2X7L9D', origin: null, customer: 'complete', daysAgo: 400 },
  { serial: 'ANC-1001', fnuci: 'FC7K2M9P4Q', origin: 'applied', customer: 'complete', daysAgo: 2 },
  { serial: 'ANC-1002', fnuci: 'FC3N8R1T6V', origin: 'preexisting', customer: 'gaps', daysAgo: 1 },
] as const;

function closedSession(db: Db, shop: string, terminalId: string, userId: string, number: number, opened: Date): string {
  const id = orderedId();
  db.prepare(
    `INSERT INTO cash_sessions (id, establishment_id, terminal_id, number, status, opened_at, opened_by, opening_float_cents, closed_at, closed_by)
     VALUES (?, ?, ?, ?, 'closed', ?, ?, 0, ?, ?)`,
  ).run(id, shop, terminalId, number, opened.toISOString(), userId, new Date(opened.getTime() + 8 * 3_600_000).toISOString(), userId);
  return id;
}

export function seedMarkingDemo(db: Db, shop: string, userId: string, now: Date, signingKey: Buffer = Buffer.alloc(32)): void {
  const at = now.toISOString();
  const terminalId = orderedId();
  db.prepare('INSERT INTO registers (id, establishment_id, label, created_at) VALUES (?, ?, ?, ?)').run(terminalId, shop, 'Comptoir Annecy', at);
  const customers = {
    complete: createCustomer(db, shop, { first_name: 'Inès', last_name: 'Roux', billing_address: { address_line1: '8 avenue d’Albigny', postal_code: '74000', city: 'Annecy', country: 'France' } }, at),
    gaps: createCustomer(db, shop, { first_name: 'Paul' }, at),
  };
  const product = orderedId();
  db.prepare(
    `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, for_sale, tracks_units, created_at, updated_at)
     VALUES (?, ?, 'consumable', 'Vélo de ville Annecy', 64900, 20, NULL, 1, 1, ?, ?)`,
  ).run(product, shop, at, at);
  BIKES.forEach((bike, index) => {
    const unit = orderedId();
    const soldAt = new Date(now.getTime() - bike.daysAgo * DAY_MS);
    db.prepare("INSERT INTO tracked_items (id, establishment_id, product_id, serial_number, state, created_at) VALUES (?, ?, ?, ?, 'in_stock', ?)").run(unit, shop, product, bike.serial, soldAt.toISOString());
    db.prepare('INSERT INTO unit_markings (tracked_item_id, establishment_id, fnuci, marking_origin) VALUES (?, ?, ?, ?)').run(unit, shop, bike.fnuci, bike.origin);
    const sessionId = closedSession(db, shop, terminalId, userId, index + 1, new Date(soldAt.getTime() - 3_600_000));
    const body: SaleBody = {
      lines: [{ product_id: product, product_name: 'Vélo de ville Annecy', quantity: 1, unit_ttc_cents: 64900, vat_rate: 20, tracked_item_ids: [unit] }],
      payments: [{ method: 'card', amount_cents: 64900 }],
      customer_id: customers[bike.customer],
      idempotency_key: `demo-marking-${index + 1}`,
    } as SaleBody;
    recordSale({ db, establishmentId: shop, terminalId, sessionId, operatorUserId: userId, discountPolicy: { kind: 'none' }, mayExemptVat: false, now: soldAt, signingKey }, body);
  });
}
