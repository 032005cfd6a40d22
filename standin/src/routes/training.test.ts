import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

async function call(path: string, token: string, body?: unknown) {
  const response = await standin.request(path, { method: body === undefined ? 'GET' : 'POST', token, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await response.text();
  return [response.status, text ? (JSON.parse(text) as Record<string, unknown>) : null] as const;
}

test('a training session works in the twin until it is left; the twin is no shop to sign in to', async () => {
  const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
  const [, options] = await call('/training/options', seller);
  expect(options).toEqual({ available: true, enabled: true, owners: [{ id: standin.shop.ownerId, name: 'Test owner' }] });

  expect(await call('/training/enter', seller, { supervisor_user_id: 'nobody' })).toEqual([400, { message: 'TRAINING_SUPERVISOR_INVALID' }]);
  const [entered, reply] = await call('/training/enter', seller, { supervisor_user_id: standin.shop.ownerId });
  expect(entered).toBe(200);
  const training = reply!.training_token as string;
  const [, twin] = await call('/establishments/me', training);
  expect(twin).toMatchObject({ name: 'Boutique test' });
  expect(twin!.id).not.toBe(standin.shop.establishmentId);
  expect((await call('/training/options', training))[1]).toEqual({ message: 'TRAINING_SCOPE_MISMATCH' });
  const [, shops] = await call('/users/me/establishments', reply!.access_token as string);
  expect(shops).toEqual([expect.objectContaining({ id: standin.shop.establishmentId })]);

  expect(await call('/training/leave', reply!.access_token as string, { session_id: reply!.session_id })).toEqual([200, { completed: [] }]);
  expect(await call('/users/me', training)).toEqual([401, { message: 'TRAINING_SESSION_ENDED' }]);
});

test('entry needs the right to sell and a shop that switched training on', async () => {
  const viewer = standin.token({ sub: standin.addUser('operator', {}) });
  expect((await call('/training/enter', viewer, { supervisor_user_id: standin.shop.ownerId }))[0]).toBe(403);
  standin.db.prepare('UPDATE establishments SET training_enabled = 0 WHERE id = ?').run(standin.shop.establishmentId);
  expect(await call('/training/enter', standin.token(), { supervisor_user_id: standin.shop.ownerId })).toEqual([403, { message: 'TRAINING_DISABLED' }]);
});

test('the twin starts with a copy of the shop’s articles, sizes, packs, prices, price rules and counted stock, and stock moved in training moves only its own', async () => {
  const db = standin.db;
  const shop = standin.shop.establishmentId;
  db.prepare('UPDATE establishments SET training_enabled = 1 WHERE id = ?').run(shop);
  const at = new Date().toISOString();
  const insert = db.prepare(
    `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, sellable_qty, barcode, pack, created_at, updated_at)
     VALUES (?, ?, ?, ?, ?, 20, ?, ?, ?, ?, ?, ?)`,
  );
  insert.run('helmet', shop, 'consumable', 'Casque', 4990, 3, 3, '2001234567892', null, at, at);
  insert.run('jersey', shop, 'consumable', 'Maillot', 2990, null, null, null, null, at, at);
  db.prepare('INSERT INTO product_variants (id, product_id, position, label, stock_qty, sellable_qty, created_at) VALUES (?, ?, 0, ?, ?, ?, ?)').run('jersey-m', 'jersey', 'M', 2, 2, at);
  insert.run('kit', shop, 'pack', 'Pack sécurité', 5500, null, null, null, JSON.stringify({ pricing_mode: 'fixed', slots: [{ name: 'Casque', quantity: 1, options: [{ product_id: 'helmet' }] }] }), at, at);
  const owner = standin.token();
  const [made, rule] = await call(`/establishments/${shop}/price-rules`, owner, {
    label: 'Casques −10 %', priority: 0, active: true, phase: 'competing',
    definition: { scope: { kind: 'products', productIds: ['helmet'] }, conditions: [], ladder: { measure: 'quantity', grouping: 'article', steps: [{ from: 1, effect: { kind: 'percent_off', params: { basisPoints: 1000 } } }] } },
  });
  expect(made).toBe(201);

  const [, reply] = await call('/training/enter', owner, { supervisor_user_id: standin.shop.ownerId });
  const training = reply!.training_token as string;
  const [, twinShop] = await call('/establishments/me', training);
  const listed = (await call('/products', training))[1] as unknown as { id: string; name: string; price_cents: number; stock_qty: number | null; barcode: string | null; variants: { id: string; label: string; stock_qty: number }[]; pack: { slots: { options: { product_id: string }[] }[] } | null }[];
  const byName = new Map(listed.map((article) => [article.name, article]));
  expect([...byName.keys()].sort()).toEqual(['Casque', 'Maillot', 'Pack sécurité']);
  const helmet = byName.get('Casque')!;
  expect(helmet).toMatchObject({ price_cents: 4990, stock_qty: 3, barcode: '2001234567892' });
  expect(helmet.id).not.toBe('helmet');
  expect(byName.get('Maillot')!.variants).toMatchObject([{ label: 'M', stock_qty: 2 }]);
  expect(byName.get('Maillot')!.variants[0]!.id).not.toBe('jersey-m');
  expect(byName.get('Pack sécurité')!.pack!.slots[0]!.options[0]!.product_id).toBe(helmet.id);
  const rules = (await call(`/establishments/${twinShop!.id}/price-rules`, training))[1] as unknown as { id: string; current: { label: string; definition: { scope: { productIds: string[] } } } }[];
  expect(rules.map((entry) => [entry.current.label, entry.current.definition.scope.productIds])).toEqual([['Casques −10 %', [helmet.id]]]);
  expect(rules[0]!.id).not.toBe(rule!.id);

  // Stock moved in training stays in the twin; the shop's counters and ledger are as they were.
  const [exited] = await call('/stock-movements', training, { product_id: helmet.id, quantity_delta: -1, reason: 'damage' });
  expect(exited).toBe(201);
  expect((await call('/products', training))[1]).toEqual(expect.arrayContaining([expect.objectContaining({ name: 'Casque', stock_qty: 2 })]));
  expect(db.prepare('SELECT stock_qty FROM products WHERE id = ?').get('helmet')).toEqual({ stock_qty: 3 });
  expect(db.prepare('SELECT count(*) AS n FROM stock_movements WHERE establishment_id = ?').get(shop)).toEqual({ n: 0 });
});
