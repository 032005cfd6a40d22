import { randomUUID } from 'node:crypto';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { expect, test } from 'vitest';
import { readChain, verifyChain } from '../standin/src/journal/chain.ts';
import { adoptRegister, freshTill, signInAndPickShop, standinCaller, tillSuite } from './support/till-suite.ts';
import { adoptWorkshopTill } from './support/workshop-sale.ts';

const suite = tillSuite();

const call = standinCaller(suite);

/** The stand-in's own database file, opened beside it as any SQLite reader would. */
const standinDb = () => new Database(join(suite.standin.dataDir, 'standin.sqlite'));

test('a drawer left open on another till is closed from the register settings; its chain verifies; cash settings save', async () => {
  const owner = await freshTill(suite, '#/settings/registers');
  await signInAndPickShop(suite, owner.page);
  await adoptRegister(owner.page, 'Comptoir');

  // The workshop till opens its drawer with 120,00 € and takes a 35,00 € cash sale.
  const token = await suite.standin.signIn();
  const { id: atelierId, register: atelierToken } = await adoptWorkshopTill(call, token);
  const session = await call<{ id: string }>('/sessions/open', token, { body: { opening_float_cents: 12_000 }, register: atelierToken });
  const db = standinDb();
  try {
    const shop = (db.prepare('SELECT establishment_id FROM cash_sessions WHERE id = ?').get(session.id) as { establishment_id: string }).establishment_id;
    const article = await call<{ id: string }>('/products', token, { body: { type: 'consumable', name: 'Casque', price_cents: 3500, vat_rate: 20 } });
    await call('/sales', token, {
      register: atelierToken,
      body: {
        lines: [{ product_id: article.id, product_name: 'Casque', quantity: 1, unit_ttc_cents: 3500, vat_rate: 20 }],
        payments: [{ method: 'cash', amount_cents: 3500 }],
        idempotency_key: randomUUID(),
      },
    });

    // The owner sees it among the open drawers with its expected cash, and declares 150,00 €.
    await owner.page.getByTestId('settings-section-support').click();
    await owner.page.getByTestId('settings-section-register').click();
    const row = owner.page.getByTestId('open-drawer-row').filter({ hasText: 'Atelier' });
    await row.filter({ hasText: '155,00' }).waitFor();
    await row.getByTestId('open-drawer-close').click();
    await owner.page.getByTestId('close-drawer').locator('input').fill('150,00');
    await owner.page.getByTestId('close-drawer-confirm').click();
    await owner.page.getByTestId('open-drawers').waitFor({ state: 'detached' });

    const chain = readChain(db, shop, atelierId);
    expect(chain.map((entry) => entry.entry_type)).toEqual(['session_open', 'sale', 'session_close']);
    expect(JSON.parse(chain[2]!.payload)).toMatchObject({ expected_cash_cents: 15_500, counted_cash_cents: 15_000, variance_cents: -500 });
    expect(verifyChain(chain).valid).toBe(true);

    // The shop's cash rules: a 5,00 € threshold, kept by the service.
    await owner.page.getByTestId('settings-section-caisse').click();
    const threshold = owner.page.getByTestId('cash-settings-cash_variance_reason_threshold_cents');
    await threshold.fill('5,00');
    await threshold.press('Enter');
    await owner.page.getByTestId('cash-settings').filter({ hasText: 'Enregistré' }).waitFor();
    expect(await call('/establishments/me/cash', token)).toMatchObject({ cash_variance_reason_threshold_cents: 500 });
  } finally {
    db.close();
  }
  expect(owner.pageErrors).toEqual([]);
  await owner.page.context().close();
});
