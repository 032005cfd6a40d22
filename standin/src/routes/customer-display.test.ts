import { afterAll, beforeAll, expect, test } from 'vitest';
import { seedDemo } from '../seed.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
let shopId: string;
let token: string;
beforeAll(async () => {
  standin = await startStandin();
  seedDemo(standin.db, { password: 'demo-password', pin: '1234' }, new Date());
  const member = standin.db
    .prepare("SELECT u.id AS userId, m.establishment_id AS shopId FROM users u JOIN memberships m ON m.user_id = u.id JOIN establishments e ON e.id = m.establishment_id WHERE u.email = ? AND e.name = 'Cycles Démo'")
    .get('lea@demo.tarvo.test') as { userId: string; shopId: string };
  shopId = member.shopId;
  token = standin.token({ sub: member.userId, establishmentId: shopId });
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
