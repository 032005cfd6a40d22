import { expect, test } from 'vitest';
import { DEMO_EMAIL } from './support/standin-process.ts';
import { acceptInvitation, adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

test('sign in, pick the shop, adopt a register; a second computer taking it over sends the first back to adoption', async () => {
  const first = await freshTill(suite);
  await first.page.locator('[data-screen="sign-in"]').waitFor();
  await signInAndPickShop(suite, first.page);
  await first.page.locator('[data-screen="register-adoption"]').waitFor();
  await first.page.getByTestId('register-card').filter({ hasText: 'Comptoir' }).click();
  await first.page.getByTestId('top-bar').filter({ hasText: 'Comptoir' }).waitFor();
  expect(await first.page.evaluate(() => localStorage.getItem('tarvo.caisse.terminalLabel'))).toBe('Comptoir');

  // The heartbeat marks the register live; the second computer must confirm the take-over.
  await first.page.clock.fastForward(60_000);
  const second = await freshTill(suite);
  await signInAndPickShop(suite, second.page);
  await second.page.getByTestId('register-card').filter({ hasText: 'Comptoir' }).click();
  await second.page.getByTestId('register-in-use').waitFor();
  await second.page.getByTestId('register-take-over').click();
  await second.page.getByTestId('top-bar').filter({ hasText: 'Comptoir' }).waitFor();

  // The first computer's next beat learns it lost the register.
  await first.page.clock.fastForward(60_000);
  await first.page.getByTestId('taken-over').filter({ hasText: 'Comptoir' }).waitFor();
  expect(await first.page.evaluate(() => localStorage.getItem('tarvo.caisse.registerToken'))).toBeNull();
  expect([...first.pageErrors, ...second.pageErrors]).toEqual([]);
  await first.page.context().close();
  await second.page.context().close();
});

test('lock, hand over by code to the second operator, again after a restart, then enter and leave training', async () => {
  const { page, pageErrors } = await freshTill(suite);
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Atelier');
  await page.getByTestId('top-bar').filter({ hasText: 'Camille D.' }).waitFor();

  await page.getByTestId('lock-till').click();
  await page.getByTestId('lock-dialog').waitFor();
  expect(await page.evaluate(() => [sessionStorage.getItem('jwt'), sessionStorage.getItem('handover_live')])).toEqual([null, '1']);
  // Nothing loads behind the PIN pad.
  expect(await page.locator('.tv-frame__screen [role="status"]').count()).toBe(0);
  await page.keyboard.type('0000');
  await page.getByTestId('pin-pad').filter({ hasText: 'Code inconnu' }).waitFor();
  await page.clock.fastForward(700);
  await page.keyboard.type(suite.standin.pin);
  await page.getByTestId('top-bar').filter({ hasText: 'Léa M.' }).waitFor();
  expect(await page.evaluate(() => localStorage.getItem('handover'))).toBeNull();

  // Locked again, then the window restarts: the lock of a previous run opens on the operator tiles.
  await page.getByTestId('lock-till').click();
  await page.getByTestId('lock-dialog').waitFor();
  await page.evaluate(() => sessionStorage.clear());
  await page.reload();
  await page.getByTestId('operator-tile').filter({ hasText: 'Léa M.' }).click();
  for (const digit of suite.standin.pin) await page.getByTestId(`pin-key-${digit}`).click();
  await page.getByTestId('top-bar').filter({ hasText: 'Léa M.' }).waitFor();

  // Léa practises under the owner's supervision; the twin never sees her real token.
  await page.getByTestId('account-open').click();
  await page.getByTestId('training-open').click();
  await page.getByTestId('training-supervisor').click();
  await page.getByRole('option', { name: 'Camille Démo' }).click();
  const bearers: string[] = [];
  page.on('request', (request) => {
    const bearer = request.headers().authorization;
    if (bearer) bearers.push(`${new URL(request.url()).pathname} ${bearer}`);
  });
  await page.getByTestId('training-start').click();
  await page.getByTestId('training-banner').filter({ hasText: 'Camille Démo' }).waitFor();
  await page.getByTestId('top-bar').filter({ hasText: 'Léa M.' }).waitFor();
  const { real, training } = await page.evaluate(() => ({
    real: sessionStorage.getItem('jwt'),
    training: (JSON.parse(sessionStorage.getItem('tarvo.caisse.training') ?? '{}') as { token?: string }).token,
  }));
  expect(training).toEqual(expect.any(String));
  expect(bearers.filter((line) => line.endsWith(`Bearer ${real}`) && !line.startsWith('/training/enter'))).toEqual([]);

  await page.getByTestId('training-leave').click();
  await page.getByTestId('training-returned').filter({ hasText: 'Vous êtes de retour dans la boutique réelle.' }).waitFor();
  expect(await page.evaluate(() => sessionStorage.getItem('tarvo.caisse.training'))).toBeNull();
  await page.getByTestId('account-open').click();
  await page.getByTestId('training-open').waitFor();
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('an invited employee signs in with the code, sets a password, and adopts a register with a claim code', async () => {
  const owner = await suite.standin.signIn();
  const { page, pageErrors } = await freshTill(suite);
  await acceptInvitation(suite, page, 'noe@demo.tarvo.test', 'Noé');

  // An employee may not pick a register: the owner's claim code makes this computer one.
  await page.getByTestId('claim-code').waitFor();
  const { code } = await suite.standin.callAs<{ code: string }>(owner, '/terminals/claims', {});
  await page.getByTestId('claim-code').pressSequentially(`${code.slice(0, 4)}-${code.slice(4)}`);
  await page.getByTestId('claim-continue').click();
  await page.getByTestId('top-bar').filter({ hasText: 'Noé' }).waitFor();
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a forgotten password is replaced with the code sent by e-mail', async () => {
  const { page, pageErrors } = await freshTill(suite);
  await page.getByTestId('open-reset').click();
  await page.getByTestId('reset-email').fill(DEMO_EMAIL);
  await page.getByTestId('reset-send').click();
  await page.getByTestId('reset-code').pressSequentially(await suite.standin.lastCodeSentTo(DEMO_EMAIL));
  await page.getByTestId('reset-verify').click();
  await page.getByTestId('new-password').fill(suite.standin.password);
  await page.getByTestId('new-password-confirm').fill(suite.standin.password);
  await page.getByTestId('reset-confirm').click();
  await page.locator('[data-screen="register-adoption"]').waitFor();
  expect(pageErrors).toEqual([]);
  await page.context().close();
});
