import { afterAll, beforeAll, expect, test } from 'vitest';
import { DEMO_OWNER_EMAIL, seedDemo } from '../seed.ts';
import { verifyPassword } from '../security/passwords.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

const login = (email: string, password: string) =>
  standin.request('/auth/login', { method: 'POST', body: JSON.stringify({ email, password }) });

test('the demo seed runs once; its generated password signs the owner in to a shop in France', async () => {
  const first = seedDemo(standin.db, { password: '', pin: '' }, new Date());
  expect(first.created).toBe(true);
  expect(first.password).toMatch(/^[a-z2-9]{4}(-[a-z2-9]{4}){3}$/);
  expect(first.operator.pin).toMatch(/^[0-9]{4}$/);
  expect(seedDemo(standin.db, { password: '', pin: '' }, new Date())).toMatchObject({ created: false, email: DEMO_OWNER_EMAIL, password: null });

  const answer = await login(DEMO_OWNER_EMAIL, first.password!);
  expect(answer.status).toBe(200);
  const choice = (await answer.json()) as { ticket: string; pick_establishment: boolean; establishments: { id: string; name: string }[] };
  expect(choice.pick_establishment).toBe(true);
  expect(choice.establishments.map((shop) => shop.name)).toEqual(['Cycles Démo', 'Cycles Démo Annecy']);
  const picked = await standin.request('/auth/login/establishment', {
    method: 'POST',
    body: JSON.stringify({ ticket: choice.ticket, establishment_id: choice.establishments[0]!.id }),
  });
  const { access_token: token, locale } = (await picked.json()) as { access_token: string; locale: string };
  expect(locale).toBe('fr');
  const shop = (await (await standin.request('/establishments/me', { token })).json()) as Record<string, unknown>;
  expect(shop).toMatchObject({ legal_country_code: 'FR', currency: 'EUR', operating_status: 'active' });
  // Each shop gets its own licence number the first time it is read, and keeps it.
  const secondChoice = (await (await login(DEMO_OWNER_EMAIL, first.password!)).json()) as { ticket: string };
  const other = (await (
    await standin.request('/auth/login/establishment', {
      method: 'POST',
      body: JSON.stringify({ ticket: secondChoice.ticket, establishment_id: choice.establishments[1]!.id }),
    })
  ).json()) as { access_token: string };
  const otherShop = (await (await standin.request('/establishments/me', { token: other.access_token })).json()) as { licence_number: string };
  const again = (await (await standin.request('/establishments/me', { token })).json()) as { licence_number: string };
  expect(shop.licence_number).toMatch(/^TVC-\d{6}$/);
  expect(again.licence_number).toBe(shop.licence_number);
  expect(otherShop.licence_number).toMatch(/^TVC-\d{6}$/);
  expect(otherShop.licence_number).not.toBe(shop.licence_number);
  const me = (await (await standin.request('/users/me', { token })).json()) as { role: string; permissions: Record<string, boolean> };
  expect(me).toMatchObject({ role: 'owner', pin_switch_available: true });
  expect(me.permissions.can_close_z).toBe(true);
  const registers = (await (await standin.request('/terminals', { token })).json()) as { registers: { label: string }[] };
  expect(registers.registers.map((register) => register.label)).toEqual(['Comptoir', 'Atelier']);
});

test('a password from the settings replaces the stored one', () => {
  seedDemo(standin.db, { password: 'chosen-in-settings', pin: '' }, new Date());
  const { password_hash: hash } = standin.db.prepare('SELECT password_hash FROM users WHERE email = ?').get(DEMO_OWNER_EMAIL) as {
    password_hash: string;
  };
  expect(verifyPassword('chosen-in-settings', hash)).toBe(true);
});

test('wrong credentials and missing fields are refused with codes', async () => {
  const wrong = await login(DEMO_OWNER_EMAIL, 'not-it');
  expect([wrong.status, await wrong.json()]).toEqual([401, { message: 'INVALID_CREDENTIALS' }]);
  const empty = await standin.request('/auth/login', { method: 'POST', body: JSON.stringify({ email: '' }) });
  expect(((await empty.json()) as { fields: object }).fields).toEqual({ email: 'EMAIL_REQUIRED', password: 'PASSWORD_REQUIRED' });
});

test('the demo shop sells the bike-shop starter catalogue, classified, priced and counted through the ledger', () => {
  const lyon = standin.db.prepare("SELECT id, trades FROM establishments WHERE name = 'Cycles Démo'").get() as { id: string; trades: string };
  expect(JSON.parse(lyon.trades)).toEqual(['bike', 'workshop']);
  const articles = standin.db
    .prepare('SELECT id, type, name, price_cents, vat_rate, stock_qty, category_code, gpc_category_id, barcode FROM products WHERE establishment_id = ? AND is_system = 0')
    .all(lyon.id) as { id: string; type: string; name: string; price_cents: number; vat_rate: number; stock_qty: number | null; category_code: string | null; gpc_category_id: number | null; barcode: string | null }[];
  expect(articles).toHaveLength(45);
  expect(articles.every((article) => article.price_cents > 0 && article.category_code !== null)).toBe(true);
  expect(articles.find((article) => article.name === 'Casque vélo adulte')).toMatchObject({ gpc_category_id: 1029, category_code: 'cycling_protection', vat_rate: 20, stock_qty: 12 });
  expect(articles.find((article) => article.name === 'Barre énergétique')).toMatchObject({ vat_rate: 5.5 });
  expect(articles.find((article) => article.name === 'Révision standard')).toMatchObject({ type: 'service', stock_qty: null, category_code: 'service_packages', barcode: null });
  const goods = articles.filter((article) => article.type === 'consumable');
  expect(new Set(goods.map((article) => article.barcode)).size).toBe(goods.length);
  const ledger = standin.db
    .prepare("SELECT COUNT(*) AS movements, SUM(quantity_delta) AS units FROM stock_movements WHERE establishment_id = ? AND reason = 'manual_correction' AND opened_tracking = 1")
    .get(lyon.id) as { movements: number; units: number };
  expect(ledger).toEqual({ movements: goods.length, units: goods.reduce((sum, article) => sum + article.stock_qty!, 0) });
});
