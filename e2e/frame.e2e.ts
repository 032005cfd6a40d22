import { mkdirSync } from 'node:fs';
import { expect, test } from 'vitest';
import { firstTileOnOpenTill } from './support/till-page.ts';
import { adoptRegister, chooseLanguage, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
// Screenshots for looking at by eye, kept out of the repository.
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });
const artifact = (name: string) => `${artifacts}${name}`;

test('the owner and an operator see the settings their rights open; a deep link waits for the rights', async () => {
  const { page, pageErrors } = await freshTill(suite, '#/settings/registers');
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Atelier');
  await page.getByTestId('rail-settings').waitFor();
  await page.getByTestId('settings-page-register').waitFor();
  expect(await page.getByTestId('settings-section-register').textContent()).toBe('Postes de caisse');
  expect(page.url()).toMatch(/#\/settings\/registers$/);

  // Léa takes the counter by code: an operator, for whom the register section is her own register.
  await page.getByTestId('lock-till').click();
  await page.getByTestId('lock-dialog').waitFor();
  await page.keyboard.type(suite.standin.pin);
  await page.getByTestId('top-bar').filter({ hasText: 'Léa M.' }).waitFor();
  await page.getByTestId('settings-section-register').filter({ hasText: 'Ce poste' }).waitFor();

  // The older diagnostics address opens the support section, which says what its log masks.
  await page.evaluate(() => (window.location.hash = '#/settings/diagnostic'));
  await page.getByTestId('settings-page-support').filter({ hasText: 'IBAN' }).waitFor();
  expect(page.url()).toMatch(/#\/settings\/diagnostics$/);

  // An address of a screen this build does not hold falls back to the first one it does.
  await page.evaluate(() => (window.location.hash = '#/inventory'));
  await page.getByTestId('till-screen').waitFor();
  expect(page.url()).toMatch(/#\/till$/);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a take-over on a second computer reaches the first through the change stream, without waiting for its heartbeat', async () => {
  const first = await freshTill(suite);
  await signInAndPickShop(suite, first.page);
  await adoptRegister(first.page, 'Comptoir');
  // The beat marks the register live, so the second computer has to take it over.
  await first.page.clock.fastForward(60_000);
  const second = await freshTill(suite);
  await signInAndPickShop(suite, second.page);
  await adoptRegister(second.page, 'Comptoir');
  // No clock jump this time: the stream's event asks for a beat at once.
  await first.page.getByTestId('taken-over').filter({ hasText: 'Comptoir' }).waitFor({ timeout: 10_000 });
  expect([...first.pageErrors, ...second.pageErrors]).toEqual([]);
  await first.page.context().close();
  await second.page.context().close();
});

test('the account menu opens the keyboard shortcut sheet, in the language chosen there', async () => {
  const { page, pageErrors } = await freshTill(suite);
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Atelier');
  await page.getByTestId('account-open').click();
  await page.getByTestId('account-menu').waitFor();
  // A plain browser has no display size of its own to change.
  expect(await page.getByTestId('zoom-in').count()).toBe(0);

  await page.getByTestId('shortcuts-open').click();
  const sheet = page.getByTestId('shortcut-sheet');
  await sheet.filter({ hasText: 'Raccourcis clavier' }).waitFor();
  expect(await sheet.getByTestId('shortcuts-everywhere').textContent()).toBe('PartoutCtrlKRechercher');
  expect(await sheet.textContent()).not.toContain('Agrandir ou réduire');
  await page.keyboard.press('Escape');
  await sheet.waitFor({ state: 'detached' });

  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name: 'English' }).click();
  await page.getByTestId('shortcuts-open').click();
  await sheet.filter({ hasText: 'Keyboard shortcuts' }).waitFor();
  expect(await sheet.getByTestId('shortcuts-payment').textContent()).toContain('EnterValidate');
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('the top bar carries the register’s session with its action, and the diagnostics page lists the anomalies, in French and Polish', async () => {
  const { page, pageErrors } = await freshTill(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Atelier');
  const session = page.getByTestId('top-bar-session');
  // The owner's language is saved with the account: an earlier test may have left another one.
  await chooseLanguage(page, 'Français');
  await session.filter({ hasText: 'Caisse fermée' }).waitFor();

  // From another screen, the top bar's action opens the drawer on the till.
  await page.getByTestId('rail-settings').click();
  await page.getByTestId('top-bar-open-register').click();
  await page.getByTestId('open-session').waitFor();
  expect(page.url()).toMatch(/#\/till$/);
  await page.getByTestId('open-session-float').fill('150');
  await page.getByTestId('open-session-confirm').click();
  await session.filter({ hasText: 'Caisse ouverte' }).waitFor();
  await page.getByTestId('top-bar-end-of-day').click();
  await page.getByTestId('end-of-day').waitFor();
  await page.getByTestId('end-of-day-later').click();
  await page.screenshot({ path: artifact('top-bar-fr.png') });

  // A console error is an anomaly the page lists.
  await page.evaluate(() => console.error('printer unreachable on 192.0.2.10'));
  await page.evaluate(() => (window.location.hash = '#/settings/diagnostics'));
  const support = page.getByTestId('settings-page-support');
  await support.getByTestId('diagnostics-list').filter({ hasText: 'printer unreachable' }).waitFor();
  expect(await support.getByTestId('diagnostics-filter-problems').textContent()).toMatch(/^Anomalies \(\d+\)$/);
  await page.screenshot({ path: artifact('diagnostics-fr.png') });

  await chooseLanguage(page, 'Polski');
  await support.filter({ hasText: 'Diagnostyka' }).waitFor();
  await session.filter({ hasText: 'Kasa otwarta' }).waitFor();
  await page.screenshot({ path: artifact('diagnostics-pl.png') });
  await page.getByTestId('settings-section-device').click();
  await page.getByTestId('feedback-sound').waitFor();
  await page.screenshot({ path: artifact('device-pl.png') });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('locking with lines on the ticket asks first, other screens keep them, and the next operator starts on an empty ticket', async () => {
  const { page, pageErrors } = await freshTill(suite);
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await chooseLanguage(page, 'Français');
  await firstTileOnOpenTill(page);

  await page.getByTestId('rail-settings').click();
  await page.getByTestId('rail-caisse').click();
  expect(await page.getByTestId('ticket-line').count()).toBe(1);

  await page.getByTestId('lock-till').click();
  await page.getByTestId('leave-dialog').waitFor();
  await page.getByTestId('leave-stay').click();
  expect(await page.getByTestId('ticket-line').count()).toBe(1);
  await page.getByTestId('lock-till').click();
  await page.getByTestId('leave-confirm').click();
  await page.getByTestId('lock-dialog').waitFor();
  await page.keyboard.type(suite.standin.pin);
  await page.getByTestId('top-bar').filter({ hasText: 'Léa M.' }).waitFor();
  await page.getByTestId('ticket-empty').waitFor();
  expect(pageErrors).toEqual([]);
  await page.context().close();
});
