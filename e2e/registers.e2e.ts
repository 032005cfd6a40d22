import { expect, test } from 'vitest';
import { acceptInvitation, adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

test('the owner sees the fleet and issues a claim code, with which a second till becomes a new register', async () => {
  const owner = await freshTill(suite, '#/settings/registers');
  await signInAndPickShop(suite, owner.page);
  await adoptRegister(owner.page, 'Comptoir');
  const rows = owner.page.getByTestId('fleet-row');
  await rows.filter({ hasText: 'Cet ordinateur' }).waitFor();
  expect(await rows.count()).toBe(2);
  expect(await rows.nth(1).textContent()).toContain('jamais utilisée');

  await owner.page.getByTestId('register-mint-new').click();
  const code = await owner.page.getByTestId('claim-issued-code').textContent();
  expect(code).toMatch(/^[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}$/);

  // An employee's computer has no register to pick from: it types the owner's code.
  const employee = await freshTill(suite);
  await acceptInvitation(suite, employee.page, 'ines@demo.tarvo.test', 'Inès');
  await employee.page.getByTestId('claim-code').pressSequentially(code!.toLowerCase());
  await employee.page.getByTestId('claim-continue').click();
  await employee.page.getByTestId('top-bar').filter({ hasText: 'Caisse 3' }).waitFor();
  const beat = employee.page.waitForResponse((response) => response.url().endsWith('/terminals/heartbeat'));
  await employee.page.clock.fastForward(60_000);
  expect((await beat).status()).toBe(204);

  // Coming back to the section, the owner finds the new register, beating now.
  await owner.page.getByTestId('settings-section-support').click();
  await owner.page.getByTestId('settings-section-register').click();
  await rows.filter({ has: owner.page.locator('input[value="Caisse 3"]') }).filter({ hasText: 'en ce moment' }).waitFor();
  expect(await rows.count()).toBe(3);
  expect([...owner.pageErrors, ...employee.pageErrors]).toEqual([]);
  await owner.page.context().close();
  await employee.page.context().close();
});
