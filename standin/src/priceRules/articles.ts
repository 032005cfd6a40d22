// The shop's articles as price rules see them: one entry per live size (or the article alone),
// packs and the till's own articles left out since rules never price them.

import type { NormalisedScope, ScopedArticle } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';

export interface PricedUnit extends ScopedArticle {
  readonly productId: string;
  readonly priceCents: number | null;
}

interface UnitRow {
  product_id: string;
  variant_id: string | null;
  gpc_category_id: number | null;
  brand: string | null;
  price_cents: number | null;
}

export function ruleableUnits(db: Db, establishmentId: string): PricedUnit[] {
  const rows = db
    .prepare(
      `SELECT p.id AS product_id, v.id AS variant_id, p.gpc_category_id, p.brand, COALESCE(v.price_cents, p.price_cents) AS price_cents
       FROM products p LEFT JOIN product_variants v ON v.product_id = p.id AND v.archived_at IS NULL
       WHERE p.establishment_id = ? AND p.archived_at IS NULL AND p.is_system = 0 AND p.type <> 'pack'
       ORDER BY p.id, v.position`,
    )
    .all(establishmentId) as UnitRow[];
  return rows.map((row) => ({
    productId: row.product_id,
    variantId: row.variant_id,
    gpcCategoryId: row.gpc_category_id,
    brandId: row.brand,
    priceCents: row.price_cents,
  }));
}

export interface ArticleFacts {
  readonly productId: string;
  readonly gpcCategoryId: number | null;
  readonly brandId: string | null;
}

export function articleFacts(db: Db, establishmentId: string, productId: string): ArticleFacts {
  const row = db.prepare('SELECT id, gpc_category_id, brand FROM products WHERE id = ? AND establishment_id = ?').get(productId, establishmentId) as
    | { id: string; gpc_category_id: number | null; brand: string | null }
    | undefined;
  if (!row) throw new ApiError(404, 'PRICE_RULE_TARGET_NOT_FOUND', productId);
  return { productId: row.id, gpcCategoryId: row.gpc_category_id, brandId: row.brand };
}

/** Refuses a scope naming an article or a size the shop does not have. */
export function requireTargetsExist(db: Db, establishmentId: string, scope: NormalisedScope): void {
  const sides = [scope.exclude, scope.kind === 'targets' ? scope.include : undefined];
  const productExists = db.prepare('SELECT 1 FROM products WHERE lower(id) = ? AND establishment_id = ?');
  const variantExists = db.prepare(
    'SELECT 1 FROM product_variants v JOIN products p ON p.id = v.product_id WHERE lower(v.id) = ? AND p.establishment_id = ?',
  );
  for (const side of sides) {
    for (const id of side?.productIds ?? []) if (!productExists.get(id, establishmentId)) throw new ApiError(400, 'PRICE_RULE_TARGET_NOT_FOUND', id);
    for (const id of side?.variantIds ?? []) if (!variantExists.get(id, establishmentId)) throw new ApiError(400, 'PRICE_RULE_TARGET_NOT_FOUND', id);
  }
}
