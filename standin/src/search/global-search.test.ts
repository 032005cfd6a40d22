import { randomUUID } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { startReceiptShop, type ReceiptShop } from '../documents/receipts/receipt-shop.ts';
import { insertRecord } from '../resources/resource.ts';
import { CUSTOMER_FAMILY } from '../customers/customers.ts';

let shop: ReceiptShop;

beforeEach(async () => {
  shop = await startReceiptShop();
});
afterEach(() => shop.standin.close());

function addProduct(name: string, reference: string | null = null): string {
  const at = new Date().toISOString();
  const id = randomUUID();
  shop.standin.db
    .prepare(`INSERT INTO products (id, establishment_id, type, name, reference, created_at, updated_at) VALUES (?, ?, 'consumable', ?, ?, ?, ?)`)
    .run(id, shop.standin.shop.establishmentId, name, reference, at, at);
  return id;
}

async function search(q: string, token = shop.standin.token()) {
  const response = await shop.standin.request(`/search?q=${encodeURIComponent(q)}`, { token });
  return { status: response.status, body: (await response.json()) as { hits?: { kind: string; title: string }[]; truncated?: Record<string, boolean>; message?: string } };
}

const titles = (body: { hits?: { kind: string; title: string }[] }) => body.hits!.map((hit) => `${hit.kind}:${hit.title}`);

describe('global search', () => {
  test('finds articles, customers and sales, five a group, and says which group holds more', async () => {
    for (let index = 1; index <= 6; index++) addProduct(`Chambre à air ${index}`);
    addProduct('Pneu route', 'CHAMBRE-XL');
    insertRecord(shop.standin.db, CUSTOMER_FAMILY, shop.standin.shop.establishmentId, { company_name: 'Chambres du Lac', email: 'lac@exemple.fr' }, new Date().toISOString());
    const answer = await search('chambre');
    expect(answer.status).toBe(200);
    expect(titles(answer.body)).toEqual([
      'product:Chambre à air 1', 'product:Chambre à air 2', 'product:Chambre à air 3', 'product:Chambre à air 4', 'product:Chambre à air 5',
      'customer:Chambres du Lac',
    ]);
    expect(answer.body.truncated).toEqual({ product: true, customer: false, sale: false, stock_movement: false, team_member: false });

    const sale = await shop.recordSale();
    expect(titles((await search(sale.receipt_number.toLowerCase())).body)).toEqual([`sale:${sale.receipt_number}`]);
    // A stock movement by its comment, under its article's name.
    const saddle = addProduct('Selle confort');
    shop.standin.db
      .prepare(`INSERT INTO stock_movements (id, establishment_id, product_id, quantity_delta, direction, reason, source, stock_after, comment, created_at)
                VALUES (?, ?, ?, -1, 'out', 'damaged', 'manual', 0, 'Tombée du présentoir', ?)`)
      .run(randomUUID(), shop.standin.shop.establishmentId, saddle, new Date().toISOString());
    expect(titles((await search('presentoir')).body)).toEqual(['stock_movement:Selle confort']);
    // The owner also finds the team by name or address.
    expect(titles((await search('test owner')).body)).toEqual(['team_member:Test owner']);
  });

  test.for(["%%", "_a", "' OR 1=1 --", 'a"); DROP TABLE products; --'])('the text %s is only ever a value', async (q) => {
    addProduct('Selle confort');
    const answer = await search(q);
    expect(answer.status).toBe(200);
    expect(answer.body.hits).toEqual([]);
    expect(shop.standin.db.prepare('SELECT count(*) AS n FROM products WHERE is_system = 0').get()).toEqual({ n: 1 });
  });

  test('families the viewer may not read are left out', async () => {
    addProduct('Selle confort');
    const operator = shop.standin.token({ sub: shop.standin.addUser('operator', { can_view_customers: true }) });
    const answer = await search('selle', operator);
    expect(answer.body).toEqual({ hits: [], truncated: { customer: false } });
    // Nor does an operator find the team.
    expect((await search('test owner', operator)).body.hits).toEqual([]);
  });

  test.for([
    ['a', 400, 'INVALID_QUERY'],
    ['x'.repeat(101), 400, 'INVALID_QUERY'],
  ] as const)('%s is refused', async ([q, status, code]) => {
    const answer = await search(q);
    expect(answer.status).toBe(status);
    expect(answer.body.message?.split(':')[0]).toBe(code);
  });

  test('in training, a fiscal document number is refused, other texts are searched', async () => {
    const { standin } = shop;
    const sessionId = randomUUID();
    standin.db
      .prepare('INSERT INTO training_sessions (id, establishment_id, user_id, supervisor_user_id, token_hash, started_at) VALUES (?, ?, ?, ?, ?, ?)')
      .run(sessionId, standin.shop.establishmentId, standin.shop.ownerId, standin.shop.ownerId, randomUUID(), new Date().toISOString());
    const training = standin.token({ trainingSessionId: sessionId });
    expect((await search('T-000001', training)).body).toEqual({ message: 'TRAINING_DOCUMENT_NUMBER' });
    expect((await search('selle', training)).status).toBe(200);
  });
});
