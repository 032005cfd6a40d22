import { afterAll, beforeAll, expect, test } from 'vitest';
import { CUSTOMER_DISPLAY_CASES, VALID_CUSTOMER_DISPLAY_BODY } from '@tarvo/caisse-core/testing/customer-display-cases';
import { seedDemo } from '../seed.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
let shopId: string;
let token: string;
let ownerToken: string;
beforeAll(async () => {
  standin = await startStandin();
  seedDemo(standin.db, { password: 'demo-password', pin: '1234' }, new Date());
  const member = standin.db
    .prepare("SELECT u.id AS userId, m.establishment_id AS shopId FROM users u JOIN memberships m ON m.user_id = u.id JOIN establishments e ON e.id = m.establishment_id WHERE u.email = ? AND e.name = 'Cycles Démo'")
    .get('lea@demo.tarvo.test') as { userId: string; shopId: string };
  shopId = member.shopId;
  token = standin.token({ sub: member.userId, establishmentId: shopId });
  const owner = standin.db.prepare("SELECT id FROM users WHERE email = 'owner@demo.tarvo.test'").get() as { id: string };
  ownerToken = standin.token({ sub: owner.id, establishmentId: shopId });
});
afterAll(() => standin.close());

const read = async (withToken?: string) => {
  const response = await standin.request('/establishments/me/customer-display', { token: withToken });
  return [response.status, await response.json()] as const;
};

test('a shop without a stored record reads every text empty and every offer on; a stored one reads as stored', async () => {
  expect(await read(token)).toEqual([
    200,
    { welcome_line_1: null, welcome_line_2: null, thanks_message: null, review_url: null, review_caption: null, offer_self_entry: true, offer_language_menu: true, offer_receipt_email: true, offer_receipt_qr: true },
  ]);
  standin.db
    .prepare(
      `INSERT INTO customer_display_settings (establishment_id, welcome_line_1, welcome_line_2, thanks_message, review_url, review_caption,
         offer_self_entry, offer_language_menu, offer_receipt_email, offer_receipt_qr, updated_at)
       VALUES (?, 'Bonjour', NULL, 'À bientôt', 'https://avis.example/cycles', 'Votre avis compte', 0, 1, 0, 1, '2026-01-01T00:00:00Z')`,
    )
    .run(shopId);
  expect(await read(token)).toEqual([
    200,
    { welcome_line_1: 'Bonjour', welcome_line_2: null, thanks_message: 'À bientôt', review_url: 'https://avis.example/cycles', review_caption: 'Votre avis compte', offer_self_entry: false, offer_language_menu: true, offer_receipt_email: false, offer_receipt_qr: true },
  ]);
});

test('nobody signed in gets no settings', async () => {
  const [status] = await read();
  expect(status).toBe(401);
});

const write = async (body: unknown, withToken = ownerToken) => {
  const response = await standin.request('/establishments/me/customer-display', { method: 'PUT', token: withToken, body: JSON.stringify(body) });
  return [response.status, (await response.json()) as Record<string, unknown>] as const;
};

test.each(CUSTOMER_DISPLAY_CASES)('the service judges $name as the core does: $code', async ({ patch, code }) => {
  const [status, body] = await write({ ...VALID_CUSTOMER_DISPLAY_BODY, ...patch });
  if (code === null) expect(status).toBe(200);
  else expect([status, String(body.message).split(':')[0]]).toEqual([400, code]);
});

test('the owner stores the record trimmed and reads it back; an operator may not change it', async () => {
  const [status, stored] = await write({ ...VALID_CUSTOMER_DISPLAY_BODY, welcome_line_1: '  Salut  ', welcome_line_2: '', offer_self_entry: false });
  expect([status, stored]).toEqual([200, { ...VALID_CUSTOMER_DISPLAY_BODY, welcome_line_1: 'Salut', welcome_line_2: null, offer_self_entry: false }]);
  expect(await read(token)).toEqual([200, stored]);

  const [refused, answer] = await write({ ...VALID_CUSTOMER_DISPLAY_BODY, welcome_line_1: 'Autre' }, token);
  expect([refused, String(answer.message).split(':')[0]]).toEqual([403, 'PERMISSION_DENIED']);
  expect((await read(token))[1]).toEqual(stored);
});
