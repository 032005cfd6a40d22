import { randomUUID } from 'node:crypto';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { openDatabase } from '../standin/src/db/database.ts';
import { adoptRegister, freshTill, signInAndPickShop, tillSuite } from './support/till-suite.ts';

const suite = tillSuite();

/** Articles written straight into the stand-in's own database, as its article store would keep them. */
function stockTheDemoShop(articles: { name: string; brand?: string; barcode?: string; variants?: { label: string; barcode: string }[] }[]) {
  const db = openDatabase(join(suite.standin.dataDir, 'standin.sqlite'));
  try {
    const { id: shop } = db.prepare("SELECT id FROM establishments WHERE name = 'Cycles Démo'").get() as { id: string };
    const at = new Date().toISOString();
    for (const article of articles) {
      const id = randomUUID();
      db.prepare("INSERT INTO products (id, establishment_id, type, name, brand, barcode, price_cents, vat_rate, created_at, updated_at) VALUES (?, ?, 'consumable', ?, ?, ?, 1290, 20, ?, ?)")
        .run(id, shop, article.name, article.brand ?? null, article.barcode ?? null, at, at);
      article.variants?.forEach((variant, position) =>
        db.prepare('INSERT INTO product_variants (id, product_id, position, label, barcode, created_at) VALUES (?, ?, ?, ?, ?, ?)')
          .run(randomUUID(), id, position, variant.label, variant.barcode, at),
      );
    }
  } finally {
    db.close();
  }
}

test('the catalogue finds an article by a misspelt name, saying so, and a variant by the short form of its barcode', async () => {
  // Beside the demo shop's starter catalogue.
  stockTheDemoShop([
    { name: 'Rétroviseur guidon', brand: 'Zéfal', barcode: '3420580000017' },
    { name: 'Gilet réfléchissant', variants: [{ label: 'Taille S', barcode: '0036000291452' }, { label: 'Taille M', barcode: '0036000291469' }] },
    { name: 'Klaxon électrique' },
  ]);
  const { page, pageErrors } = await freshTill(suite, '#/catalog');
  await signInAndPickShop(suite, page);
  await adoptRegister(page, 'Atelier');
  await page.getByTestId('catalogue-list').waitFor();
  await page.getByTestId('catalogue-row').first().waitFor();

  const search = page.getByTestId('catalogue-search');
  await search.fill('rétorviseur');
  await page.clock.fastForward(300);
  await page.getByTestId('catalogue-fuzzy-notice').waitFor();
  expect(await page.getByTestId('catalogue-row').allTextContents()).toEqual([expect.stringContaining('Rétroviseur guidon')]);

  await search.fill('036000291452');
  await page.clock.fastForward(300);
  await page.getByTestId('catalogue-row').filter({ hasText: 'Gilet réfléchissant' }).waitFor();
  expect(await page.getByTestId('catalogue-row').count()).toBe(1);
  expect(await page.getByTestId('catalogue-fuzzy-notice').count()).toBe(0);

  // A row opens the article's page address.
  await page.getByTestId('catalogue-row').click();
  await page.waitForURL(/#\/catalog\/product\/[^/]+$/);
  expect(pageErrors).toEqual([]);
  await page.context().close();
});
