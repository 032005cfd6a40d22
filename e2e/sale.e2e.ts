import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import { readChain, verifyChain } from '../standin/src/journal/chain.ts';
import { payFiveInCash, scannableArticles, scanOntoTicket, tillAtCounter, tillWithOpenDrawer } from './support/till-page.ts';
import { tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

test('the drawer opened, two scanned articles paid part cash, part card keyed by hand, are recorded once and sealed in a valid chain; a lost answer then a retry records one sale; the drawer closes short with its reason', async () => {
  const { page, pageErrors, sessionId } = await tillWithOpenDrawer(suite);

  const [first, second] = await scannableArticles(page, suite.standin.url);
  expect(second).toBeDefined();
  await scanOntoTicket(page, [first!, second!]);

  await payFiveInCash(page);
  await page.getByTestId('tender-card').click();
  await page.getByTestId('payment-line-card').waitFor();
  expect(await page.getByTestId('payment-remaining').textContent()).toMatch(/^0,00/);
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const sales = db.prepare('SELECT id, establishment_id, terminal_id, total_ttc_cents FROM sales WHERE cash_session_id = ?').all(sessionId) as
      { id: string; establishment_id: string; terminal_id: string; total_ttc_cents: number }[];
    expect(sales).toHaveLength(1);
    const payments = db.prepare('SELECT method, amount_cents FROM sale_payments WHERE sale_id = ? ORDER BY position').all(sales[0]!.id);
    expect(payments).toEqual([{ method: 'cash', amount_cents: 500 }, { method: 'card', amount_cents: sales[0]!.total_ttc_cents - 500 }]);
    const chain = readChain(db as never, sales[0]!.establishment_id, sales[0]!.terminal_id);
    expect(chain.map((entry) => entry.entry_type)).toEqual(['session_open', 'sale']);
    expect(verifyChain(chain).valid).toBe(true);

    // The next sale's answer is lost once the service has written it: the ticket locks, the cashier
    // records it again under the same key, and the service answers with the sale it already holds.
    await page.getByTestId('new-sale').click();
    await scanOntoTicket(page, [first!]);
    let dropped = 0;
    await page.route('**/sales', async (route) => {
      if (route.request().method() !== 'POST' || dropped > 0) return route.fallback();
      dropped += 1;
      await route.fetch();
      await route.abort('failed');
    });
    await page.getByTestId('pay').click();
    await page.getByTestId('tender-card').click();
    await page.getByTestId('record-sale').click();
    await page.getByTestId('retry-sale').click();
    await page.getByTestId('sale-success').waitFor();
    expect(dropped).toBe(1);
    const recorded = db.prepare('SELECT count(*) AS n FROM sales WHERE cash_session_id = ?').get(sessionId) as { n: number };
    expect(recorded.n).toBe(2);
    const after = readChain(db as never, sales[0]!.establishment_id, sales[0]!.terminal_id);
    expect(after.map((entry) => entry.entry_type)).toEqual(['session_open', 'sale', 'sale']);
    expect(verifyChain(after).valid).toBe(true);

    // The day ends two euros short: the closing seals the variance, which asks for its reason.
    await page.getByTestId('new-sale').click();
    await page.getByTestId('till-close-drawer').click();
    await page.getByTestId('close-session').waitFor();
    // Both sales took a card: the closing lists them beside the terminal's total.
    await page.getByTestId('close-session-card-tickets').waitFor();
    expect(await page.getByTestId('close-session-card-tickets').locator('li').count()).toBe(2);
    await page.getByTestId('close-session-counted').fill('103,00');
    await page.getByTestId('close-session-confirm').click();
    await page.getByTestId('session-sealed').waitFor();
    expect(await page.getByTestId('session-sealed-variance').textContent()).toMatch(/^−2,00/);
    await page.getByTestId('session-reason-miscount').click();
    await page.getByTestId('session-reason-comment').fill('Pièce de 2 € tombée derrière le tiroir');
    await page.getByTestId('session-reason-save').click();
    // The closed till shows behind the result as soon as the drawer is sealed; the result goes once the reason is in.
    await page.getByTestId('session-sealed').waitFor({ state: 'detached' });
    await page.getByTestId('closed-register').waitFor();
    const closed = readChain(db as never, sales[0]!.establishment_id, sales[0]!.terminal_id);
    expect(closed.map((entry) => entry.entry_type)).toEqual(['session_open', 'sale', 'sale', 'session_close', 'cash_variance_justification']);
    expect(verifyChain(closed).valid).toBe(true);
  } finally {
    db.close();
  }
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a price a rule moved since the line was added holds the payment until the cashier acknowledges it', async () => {
  const { page, pageErrors } = await tillWithOpenDrawer(suite);
  const [first] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [first!]);
  // The service's first verdict says a rule moved the line's price; the next one finds nothing.
  let answered = 0;
  await page.route('**/sales/precheck', async (route) => {
    const response = await route.fetch();
    const verdict = (await response.json()) as Record<string, unknown>;
    answered += 1;
    if (answered === 1) verdict.price_faults = [{ line_index: 0, expected_unit_ttc_cents: 100, expected_rule_label: 'Promotion' }];
    await route.fulfill({ response, json: verdict });
  });

  await page.getByTestId('pay').click();
  const notice = page.getByTestId('payment-notice');
  await notice.filter({ hasText: first!.name }).waitFor();
  expect(await page.getByTestId('pay').isDisabled()).toBe(true);
  await page.getByTestId('payment-notice-acknowledge').click();
  await notice.waitFor({ state: 'detached' });
  await page.getByTestId('pay').click();
  await page.getByTestId('payment-panel').waitFor();
  expect(answered).toBe(2);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('"-3" in the cash field is refused there and holds Valider; the earlier amount is never recorded', async () => {
  const { page, pageErrors, sessionId } = await tillAtCounter(suite);
  await page.setViewportSize({ width: 1024, height: 768 });
  const [first] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [first!]);
  await page.getByTestId('pay').click();
  await page.getByTestId('tender-cash').click();
  const cash = page.getByTestId('payment-amount-cash');
  await cash.fill('-3');
  await cash.press('Enter');
  const refusal = page.getByTestId('payment-amount-cash-error');
  expect(await refusal.textContent()).toBe('Un montant ne peut pas être négatif.');
  expect(await page.getByTestId('record-sale').isDisabled()).toBe(true);
  // Valider stays in view at 1024 x 768, however long the panel grows.
  const valider = await page.getByTestId('record-sale').boundingBox();
  expect(valider!.y + valider!.height).toBeLessThanOrEqual(768);
  await page.screenshot({ path: `${artifacts}payment-refused-amount-fr.png` });

  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name: 'English' }).click();
  await page.keyboard.press('Escape');
  await refusal.filter({ hasText: 'An amount cannot be negative.' }).waitFor();
  expect(await page.getByTestId('record-sale').isDisabled()).toBe(true);
  await page.screenshot({ path: `${artifacts}payment-refused-amount-en.png` });
  await page.getByTestId('account-open').click();
  await page.getByTestId('account-language').click();
  await page.getByRole('option', { name: 'Français' }).click();
  await page.keyboard.press('Escape');

  // Corrected, the sale records what the field says.
  await cash.fill('500');
  await cash.press('Enter');
  await page.getByTestId('record-sale').click();
  await page.getByTestId('sale-success').waitFor();
  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const payment = db
      .prepare('SELECT p.method, p.received_cents FROM sale_payments p WHERE p.sale_id = (SELECT id FROM sales WHERE cash_session_id = ? ORDER BY created_at DESC LIMIT 1)')
      .all(sessionId);
    expect(payment).toEqual([{ method: 'cash', received_cents: 50_000 }]);
  } finally {
    db.close();
  }
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a reload while a sale’s outcome is unknown keeps the ticket locked under its key, and the retry records that sale once', async () => {
  const { page, pageErrors } = await tillAtCounter(suite);
  const [first] = await scannableArticles(page, suite.standin.url);
  await scanOntoTicket(page, [first!]);
  // The service records the sale and its answer is lost.
  await page.route('**/sales', async (route) => {
    if (route.request().method() !== 'POST') return route.fallback();
    await route.fetch();
    await route.abort('failed');
  });
  await page.getByTestId('pay').click();
  await page.getByTestId('tender-card').click();
  await page.getByTestId('record-sale').click();
  await page.getByTestId('retry-sale').waitFor();
  const key = await page.evaluate(() => (JSON.parse(localStorage.getItem('tarvo.caisse.pendingSale') ?? '{}') as { key?: string }).key);
  expect(key).toEqual(expect.any(String));
  await page.unroute('**/sales');

  await page.reload();
  // The till comes back on the ticket it sent, locked, offering only to confirm it or abandon it.
  await page.getByTestId('retry-sale').waitFor();
  await page.getByTestId('ticket-line').filter({ hasText: first!.name }).waitFor();
  expect(await page.getByTestId('tender-cash').isDisabled()).toBe(true);
  await page.getByTestId('retry-sale').click();
  await page.getByTestId('sale-success').waitFor();

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    expect(db.prepare('SELECT count(*) AS n FROM sales WHERE idempotency_key = ?').get(key)).toEqual({ n: 1 });
  } finally {
    db.close();
  }
  expect(await page.evaluate(() => localStorage.getItem('tarvo.caisse.pendingSale'))).toBeNull();
  expect(pageErrors).toEqual([]);
  await page.context().close();
});

test('a variance whose required reason was not given before the till went is asked for at the next start', async () => {
  const { page, pageErrors, sessionId } = await tillAtCounter(suite);
  await page.getByTestId('till-close-drawer').click();
  // Nothing counted in the drawer: short by all it should hold, far above the shop's threshold of 0.
  await page.getByTestId('close-session-counted').fill('0');
  await page.getByTestId('close-session-confirm').click();
  await page.getByTestId('session-sealed').waitFor();

  // The window goes before the reason is given; the closing is sealed all the same.
  await page.reload();
  const prompt = page.getByTestId('session-sealed');
  await prompt.filter({ hasText: 'a laissé un écart sans motif' }).waitFor();
  expect(await page.getByTestId('session-reason-later').count()).toBe(0);
  await page.getByTestId('session-reason-change_error').click();
  await page.getByTestId('session-reason-save').click();
  await prompt.waitFor({ state: 'detached' });
  await page.getByTestId('closed-register').waitFor();

  const db = new Database(join(suite.standin.dataDir, 'standin.sqlite'), { readonly: true });
  try {
    const closed = db.prepare('SELECT expected_cash_cents, variance_cents, variance_reason FROM cash_sessions WHERE id = ?').get(sessionId) as Record<string, number | string>;
    expect(closed).toEqual({ expected_cash_cents: expect.any(Number), variance_cents: -closed.expected_cash_cents!, variance_reason: 'change_error' });
  } finally {
    db.close();
  }
  // Given once, it is not asked again.
  await page.reload();
  await page.getByTestId('closed-register').waitFor();
  expect(await page.getByTestId('session-sealed').count()).toBe(0);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});
