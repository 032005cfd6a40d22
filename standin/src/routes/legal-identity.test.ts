import { afterAll, beforeAll, expect, test } from 'vitest';
import { checkRegistration } from '@tarvo/caisse-core';
import { seedDemo } from '../seed.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
let lyon: { owner: string; operator: string; shopId: string };
beforeAll(async () => {
  standin = await startStandin();
  seedDemo(standin.db, { password: 'demo-password', pin: '1234' }, new Date());
  const ids = (email: string) =>
    standin.db
      .prepare("SELECT u.id AS userId, m.establishment_id AS shopId FROM users u JOIN memberships m ON m.user_id = u.id JOIN establishments e ON e.id = m.establishment_id WHERE u.email = ? AND e.name = 'Cycles Démo'")
      .get(email) as { userId: string; shopId: string };
  const owner = ids('owner@demo.tarvo.test');
  const operator = ids('lea@demo.tarvo.test');
  lyon = {
    shopId: owner.shopId,
    owner: standin.token({ sub: owner.userId, establishmentId: owner.shopId }),
    operator: standin.token({ sub: operator.userId, establishmentId: owner.shopId }),
  };
});
afterAll(() => standin.close());

async function read(path: string, token?: string): Promise<[number, Record<string, unknown>]> {
  const response = await standin.request(path, { token });
  return [response.status, (await response.json()) as Record<string, unknown>];
}

test('the demo shop reads as a French company and shop whose numbers pass their checks, for any member', async () => {
  for (const token of [lyon.owner, lyon.operator]) {
    const [companyStatus, company] = await read('/company', token);
    expect(companyStatus).toBe(200);
    expect(company).toMatchObject({ legal_name: 'Cycles Démo SAS', legal_form: 'SAS', legal_country_code: 'FR', vat_regime: 'reel_simplifie', registry_locality: 'Lyon', vat_on_debits: false });
    const [, shop] = await read('/establishments/me/legal', token);
    expect(shop).toMatchObject({ commercial_name: 'Cycles Démo — Lyon', legal_country_code: 'FR', city: 'Lyon', postal_code: '69002', activity_code: '47.64Z' });
    expect(checkRegistration('FR', { registrationNumber: company.registration_number as string, siteNumber: shop.registration_number as string }, company.vat_number as string)).toEqual([]);
    expect(await read('/establishments/me/locale', token)).toEqual([200, { locale: 'fr', timezone: 'Europe/Paris' }]);
  }
});

test('a training twin prints its real shop identity', async () => {
  const seller = standin.db.prepare("SELECT id FROM users WHERE email = 'lea@demo.tarvo.test'").get() as { id: string };
  const owner = standin.db.prepare("SELECT id FROM users WHERE email = 'owner@demo.tarvo.test'").get() as { id: string };
  const entered = await standin.request('/training/enter', { method: 'POST', token: standin.token({ sub: seller.id, establishmentId: lyon.shopId }), body: JSON.stringify({ supervisor_user_id: owner.id }) });
  const { training_token: training } = (await entered.json()) as { training_token: string };
  expect((await read('/establishments/me/legal', training))[1]).toEqual((await read('/establishments/me/legal', lyon.owner))[1]);
  expect((await read('/company', training))[1]).toEqual((await read('/company', lyon.owner))[1]);
});

test.each(['/company', '/establishments/me/legal', '/establishments/me/locale'])('%s needs a session', async (path) => {
  expect((await read(path))[0]).toBe(401);
});
