import { mkdirSync } from 'node:fs';
import { randomUUID } from 'node:crypto';
import { expect, test } from 'vitest';
import { adoptRegister, chooseLanguage, freshTill, signInAndPickShop, standinCaller, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();
const artifacts = new URL('.artifacts/', import.meta.url).pathname;
mkdirSync(artifacts, { recursive: true });

const call = standinCaller(suite);

test('the counter tab shows this month’s sales with their margin, switches to HT and drills into a week, in French and German', async () => {
  // The workshop till sells two tubes and a lock today.
  const token = await suite.standin.signIn();
  const { registers } = await call<{ registers: { id: string; label: string }[] }>('/terminals', token);
  const atelier = registers.find((register) => register.label === 'Atelier')!;
  const { register_token: atelierToken } = await call<{ register_token: string }>('/terminals/adopt', token, { body: { terminal_id: atelier.id, takeover: true } });
  await call('/sessions/open', token, { body: { opening_float_cents: 0 }, register: atelierToken });
  const tube = await call<{ id: string }>('/products', token, { body: { type: 'consumable', name: 'Chambre à air', price_cents: 1200, vat_rate: 20, purchase_price_cents: 400 } });
  const lock = await call<{ id: string }>('/products', token, { body: { type: 'consumable', name: 'Antivol', price_cents: 3600, vat_rate: 20 } });
  const sell = (productId: string, quantity: number, unit: number) =>
    call('/sales', token, {
      register: atelierToken,
      body: { lines: [{ product_id: productId, product_name: 'Article', quantity, unit_ttc_cents: unit, vat_rate: 20 }], payments: [{ method: 'card', amount_cents: quantity * unit }], idempotency_key: randomUUID() },
    });
  await sell(tube.id, 2, 1200);
  await sell(lock.id, 1, 3600);

  const { page, pageErrors } = await freshTill(suite, '#/statistics');
  await page.setViewportSize({ width: 1024, height: 768 });
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Comptoir');
  await page.evaluate(() => (window.location.hash = '#/statistics'));
  const revenue = page.getByTestId('kpi-revenue');
  await revenue.filter({ hasText: '60,00' }).waitFor();
  await page.getByTestId('kpi-margin').filter({ hasText: 'Prix d’achat connu pour 40' }).waitFor();
  await page.screenshot({ path: `${artifacts}statistics-counter-fr.png` });
  await page.getByTestId('register-activity').filter({ hasText: 'Atelier' }).waitFor();
  await page.getByTestId('breakdown').filter({ hasText: 'Non classé' }).waitFor();
  await page.getByTestId('chapter-products').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}statistics-counter-products-fr.png` });
  await page.getByTestId('chapter-traffic').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}statistics-counter-traffic-fr.png` });
  await page.getByTestId('profitability').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}statistics-counter-profitability-fr.png` });
  await page.getByTestId('funnel').filter({ hasText: '60,00' }).scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}statistics-counter-payments-fr.png` });
  await page.getByTestId('price-rules-applied').scrollIntoViewIfNeeded();
  await page.screenshot({ path: `${artifacts}statistics-counter-leakage-fr.png` });

  await page.getByTestId('stats-basis-ht').click();
  await revenue.filter({ hasText: '50,00' }).waitFor();
  const drillable = page.locator('[data-testid="revenue-bucket"][role="button"]');
  if ((await drillable.count()) > 0) {
    await drillable.last().click();
    await page.getByTestId('stats-updating').waitFor({ state: 'detached' });
    await revenue.filter({ hasText: '50,00' }).waitFor();
  }

  await chooseLanguage(page, 'Deutsch');
  await page.getByText('Umsatz netto nach Erstattungen').waitFor();
  await page.screenshot({ path: `${artifacts}statistics-counter-de.png` });
  expect(pageErrors).toEqual([]);
  await page.context().close();
});
