import { randomUUID } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { appendStockMovement } from './ledger.ts';

describe('stock ledger', () => {
  let standin: RunningStandin;
  beforeEach(async () => {
    standin = await startStandin();
  });
  afterEach(() => standin.close());

  function addArticle(stock: number | null, variantStock?: number | null) {
    const id = randomUUID();
    const at = new Date().toISOString();
    standin.db
      .prepare("INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at) VALUES (?, ?, 'consumable', 'Chambre à air', 590, 20, ?, ?, ?)")
      .run(id, standin.shop.establishmentId, stock, at, at);
    if (variantStock === undefined) return { id, variantId: null };
    const variantId = randomUUID();
    standin.db
      .prepare("INSERT INTO product_variants (id, product_id, position, label, stock_qty, created_at) VALUES (?, ?, 0, '700x28', ?, ?)")
      .run(variantId, id, variantStock, at);
    return { id, variantId };
  }

  const counted = (table: string, id: string) =>
    (standin.db.prepare(`SELECT stock_qty FROM ${table} WHERE id = ?`).get(id) as { stock_qty: number | null }).stock_qty;

  it('moves the article or the variant counter with the movement it records', () => {
    const article = addArticle(5);
    const row = appendStockMovement(standin.db, { establishmentId: standin.shop.establishmentId, productId: article.id, quantityDelta: -2, reason: 'damage', source: 'manual' });
    expect(row).toMatchObject({ direction: 'out', stock_before: 5, stock_after: 3 });
    expect(counted('products', article.id)).toBe(3);

    const sized = addArticle(null, 4);
    appendStockMovement(standin.db, { establishmentId: standin.shop.establishmentId, productId: sized.id, variantId: sized.variantId, quantityDelta: 3, reason: 'purchase_receipt', source: 'receipt' });
    expect(counted('product_variants', sized.variantId!)).toBe(7);
    expect(counted('products', sized.id)).toBeNull();
  });

  it('opens counting only on an uncounted article, and refuses a delta on one', () => {
    const uncounted = addArticle(null);
    const shop = standin.shop.establishmentId;
    expect(() => appendStockMovement(standin.db, { establishmentId: shop, productId: uncounted.id, quantityDelta: 2, reason: 'manual_correction', source: 'manual' })).toThrow('STOCK_NOT_COUNTED');
    const opened = appendStockMovement(standin.db, { establishmentId: shop, productId: uncounted.id, quantityDelta: 6, reason: 'manual_correction', source: 'manual', openTracking: true });
    expect(opened).toMatchObject({ stock_before: null, stock_after: 6, opened_tracking: 1 });
    expect(() => appendStockMovement(standin.db, { establishmentId: shop, productId: uncounted.id, quantityDelta: 1, reason: 'manual_correction', source: 'manual', openTracking: true })).toThrow('ALREADY_TRACKED');
  });

  it('links a reversal to the movement it undoes', () => {
    const article = addArticle(5);
    const shop = standin.shop.establishmentId;
    const exit = appendStockMovement(standin.db, { establishmentId: shop, productId: article.id, quantityDelta: -1, reason: 'gift', source: 'manual' });
    const back = appendStockMovement(standin.db, { establishmentId: shop, productId: article.id, quantityDelta: 1, reason: 'gift', source: 'manual', reversesId: exit.id });
    expect(standin.db.prepare('SELECT reversed_by_id FROM stock_movements WHERE id = ?').get(exit.id)).toEqual({ reversed_by_id: back.id });
    expect(counted('products', article.id)).toBe(5);
  });

  it("never touches another shop's article", () => {
    const article = addArticle(5);
    expect(() => appendStockMovement(standin.db, { establishmentId: randomUUID(), productId: article.id, quantityDelta: -1, reason: 'damage', source: 'manual' })).toThrow('PRODUCT_NOT_FOUND');
    expect(() => appendStockMovement(standin.db, { establishmentId: standin.shop.establishmentId, productId: article.id, quantityDelta: 0, reason: 'damage', source: 'manual' })).toThrow('INVALID_QUANTITY');
  });
});
