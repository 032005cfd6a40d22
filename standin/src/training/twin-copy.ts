import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database.ts';
import { openCounting } from '../catalogue/products/store.ts';

// A training twin practises on the shop's own articles: its catalogue (sizes, packs, favourites),
// its prices and price rules, and its counted stock are copied in under new ids. Stock enters the
// twin's own ledger as an opening count; nothing is shared with the shop afterwards, so selling,
// editing or counting in training never reaches the real records or the real journal.

/** Columns copied as they stand; ids, owner, stock counters and the photo file are the twin's own. */
function copiedColumns(db: Db, table: string, own: readonly string[]): string[] {
  return (db.prepare(`PRAGMA table_info(${table})`).all() as { name: string }[]).map((column) => column.name).filter((name) => !own.includes(name));
}

/** A JSON text with every copied record's id replaced by its twin's (ids are UUIDs: no text clashes). */
function remapped(text: string | null, ids: ReadonlyMap<string, string>): string | null {
  if (text === null) return null;
  let result = text;
  for (const [from, to] of ids) result = result.replaceAll(from, to);
  return result;
}

const PRODUCT_OWN = ['id', 'establishment_id', 'stock_qty', 'sellable_qty', 'reserved_qty', 'image_file', 'image_background', 'image_cutout', 'created_at', 'updated_at'];
const VARIANT_OWN = ['id', 'product_id', 'stock_qty', 'sellable_qty', 'reserved_qty', 'created_at'];

/**
 * Copies the shop's catalogue, price rules and stock into its twin; a twin that already holds articles keeps them.
 * System articles are the twin's own (the route gives it its gift-card article).
 */
export function copyShopIntoTwin(db: Db, shopId: string, twinId: string, at: string): void {
  const held = db.prepare('SELECT 1 FROM products WHERE establishment_id = ? AND is_system = 0 LIMIT 1').get(twinId);
  if (held) return;
  db.transaction(() => {
    const ids = new Map<string, string>();
    const products = db.prepare('SELECT * FROM products WHERE establishment_id = ? AND is_system = 0 ORDER BY created_at, id').all(shopId) as Record<string, unknown>[];
    const variants = db
      .prepare('SELECT v.* FROM product_variants v JOIN products p ON p.id = v.product_id WHERE p.establishment_id = ? AND p.is_system = 0 ORDER BY v.product_id, v.position')
      .all(shopId) as Record<string, unknown>[];
    for (const row of [...products, ...variants]) ids.set(row.id as string, randomUUID());

    const productColumns = copiedColumns(db, 'products', PRODUCT_OWN);
    const insertProduct = db.prepare(
      `INSERT INTO products (id, establishment_id, created_at, updated_at, ${productColumns.join(', ')})
       VALUES (@id, @establishment_id, @at, @at, ${productColumns.map((name) => `@${name}`).join(', ')})`,
    );
    for (const row of products) {
      insertProduct.run({ ...pick(row, productColumns), pack: remapped(row.pack as string | null, ids), id: ids.get(row.id as string), establishment_id: twinId, at });
    }
    const variantColumns = copiedColumns(db, 'product_variants', VARIANT_OWN);
    const insertVariant = db.prepare(
      `INSERT INTO product_variants (id, product_id, created_at, ${variantColumns.join(', ')})
       VALUES (@id, @product_id, @at, ${variantColumns.map((name) => `@${name}`).join(', ')})`,
    );
    for (const row of variants) insertVariant.run({ ...pick(row, variantColumns), id: ids.get(row.id as string), product_id: ids.get(row.product_id as string), at });

    // The counted stock, as the twin's opening count: its ledger and counters agree from the start.
    for (const row of products) {
      if (row.stock_qty !== null) openCounting(db, { establishmentId: twinId, productId: ids.get(row.id as string)!, quantity: row.stock_qty as number });
    }
    for (const row of variants) {
      if (row.stock_qty !== null) {
        openCounting(db, { establishmentId: twinId, productId: ids.get(row.product_id as string)!, variantId: ids.get(row.id as string)!, quantity: row.stock_qty as number });
      }
    }

    const favourite = db.prepare('INSERT INTO product_favorites (establishment_id, product_id, created_at) VALUES (?, ?, ?)');
    const favourites = db.prepare('SELECT product_id, created_at FROM product_favorites WHERE establishment_id = ?').all(shopId) as { product_id: string; created_at: string }[];
    for (const row of favourites) favourite.run(twinId, ids.get(row.product_id), row.created_at);

    copyPriceRules(db, shopId, twinId, ids);
  })();
}

/** Each live rule with its current version, its scope pointing at the twin's articles; its history stays the shop's. */
function copyPriceRules(db: Db, shopId: string, twinId: string, ids: ReadonlyMap<string, string>): void {
  const rules = db
    .prepare(
      `SELECT r.created_at AS rule_created_at, v.* FROM price_rules r JOIN price_rule_versions v ON v.id = r.current_version_id
        WHERE r.establishment_id = ? AND r.archived_at IS NULL`,
    )
    .all(shopId) as { rule_created_at: string; label: string; priority: number; active: number; phase: string; definition: string; created_by: string | null; created_at: string }[];
  for (const rule of rules) {
    const ruleId = randomUUID();
    const versionId = randomUUID();
    db.prepare('INSERT INTO price_rules (id, establishment_id, current_version_id, created_at) VALUES (?, ?, ?, ?)').run(ruleId, twinId, versionId, rule.rule_created_at);
    db.prepare(
      `INSERT INTO price_rule_versions (id, rule_id, label, priority, active, phase, definition, created_by, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(versionId, ruleId, rule.label, rule.priority, rule.active, rule.phase, remapped(rule.definition, ids), rule.created_by, rule.created_at);
  }
}

const pick = (row: Record<string, unknown>, names: readonly string[]) => Object.fromEntries(names.map((name) => [name, row[name]]));
