import {
  batchProductSchema,
  batchUpdateSchema,
  firstErrorCode,
  productBatchSchema,
  productInputSchema,
  productUpdateSchema,
  quickArticleSchema,
  variantListSchema,
  type ProductBatchResult,
  type ProductRecord,
  type RowRefusal,
} from '@tarvo/caisse-core';
import { ApiError } from '../../http/errors.ts';
import { route, type Route, type RouteContext } from '../../http/routes.ts';
import { appendStockMovement } from '../../stock/ledger.ts';
import { removeFile } from './files.ts';
import { openCounting, productRow, readProduct, readProducts, shownTo } from './store.ts';
import { replaceVariants } from './variants.ts';
import { createProduct, hasStock, updateProduct, type WriteOutcome } from './writes.ts';

export const FAVORITE_LIMIT = 12;

const read = { access: 'session' as const, permission: 'can_view_catalogue' as const };
const write = { access: 'session' as const, permission: 'can_edit_catalogue' as const };

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;
const nowOf = (context: RouteContext<unknown>) => context.services.now().toISOString();

/** Reports a write to the realtime stream and answers the article as it now reads. */
function written(context: RouteContext<unknown>, outcome: WriteOutcome, status = 200) {
  context.changed('catalogue.changed');
  if (outcome.stockMoved) context.changed('stock.changed');
  return { status, body: shownTo(context.session!, readProduct(context.services.db, shopOf(context), outcome.id)) };
}

/** Runs one batch row in its own savepoint: a refused row leaves nothing behind and stops no other. */
function batchRow<T>(context: RouteContext<unknown>, index: number, refused: RowRefusal[], run: () => T): T | null {
  try {
    return context.services.db.transaction(run)();
  } catch (error) {
    if (!(error instanceof ApiError)) throw error;
    refused.push({ index, code: error.code });
    return null;
  }
}

function parsedOrRefused<T>(schema: { safeParse(value: unknown): { success: true; data: T } | { success: false } }, value: unknown): T {
  const result = schema.safeParse(value);
  if (!result.success) throw new ApiError(400, firstErrorCode(result as never) ?? 'INVALID_PRODUCT');
  return result.data;
}

function runBatch(context: RouteContext<{ products: unknown[]; updates?: unknown[] }>): ProductBatchResult<ProductRecord> {
  const { db } = context.services;
  const shop = shopOf(context);
  const at = nowOf(context);
  const result: ProductBatchResult<ProductRecord> = { created: [], rejected: [], updated: [], rejected_updates: [] };
  let stockMoved = false;
  context.body.products.forEach((row, index) => {
    const outcome = batchRow(context, index, result.rejected, () => createProduct(db, shop, parsedOrRefused(batchProductSchema, row), at));
    if (outcome) {
      stockMoved ||= outcome.stockMoved;
      result.created.push(shownTo(context.session!, readProduct(db, shop, outcome.id)));
    }
  });
  (context.body.updates ?? []).forEach((row, index) => {
    const outcome = batchRow(context, index, result.rejected_updates, () => {
      const update = parsedOrRefused(batchUpdateSchema, row);
      const done = updateProduct(db, shop, update.id, update.changes, at);
      if (!update.reactivate) return done;
      db.prepare('UPDATE products SET archived_at = NULL WHERE id = ?').run(update.id);
      if (update.stock_qty === undefined) return done;
      return { ...done, stockMoved: restartStock(context, update.id, update.stock_qty) };
    });
    if (outcome) {
      stockMoved ||= outcome.stockMoved;
      result.updated.push(shownTo(context.session!, readProduct(db, shop, outcome.id)));
    }
  });
  if (result.created.length + result.updated.length > 0) context.changed('catalogue.changed');
  if (stockMoved) context.changed('stock.changed');
  return result;
}

/** A reactivated article's stock is set to the quantity counted again, through the ledger. */
function restartStock(context: RouteContext<unknown>, id: string, quantity: number): boolean {
  const { db } = context.services;
  const row = productRow(db, shopOf(context), id);
  if (row.stock_qty === null) return openCounting(db, { establishmentId: shopOf(context), productId: id, quantity });
  const delta = quantity - (row.stock_qty as number);
  if (delta === 0) return false;
  appendStockMovement(db, { establishmentId: shopOf(context), productId: id, quantityDelta: delta, reason: 'manual_correction', source: 'manual' });
  return true;
}

/** Whether another article's pack offers this one. */
function inAPack(context: RouteContext<unknown>, id: string): boolean {
  const packs = context.services.db.prepare("SELECT pack FROM products WHERE establishment_id = ? AND type = 'pack' AND pack IS NOT NULL").all(shopOf(context)) as { pack: string }[];
  return packs.some(({ pack }) => (JSON.parse(pack) as ProductRecord['pack'])!.slots.some((slot) => slot.options.some((option) => option.product_id === id)));
}

export const productRoutes: Route[] = [
  route({
    ...read,
    method: 'GET',
    path: '/products',
    handle: (context) => ({
      body: readProducts(context.services.db, shopOf(context), { includeArchived: context.query.get('include_archived') === 'true' }).map((record) => shownTo(context.session!, record)),
    }),
  }),
  route({ ...read, method: 'GET', path: '/products/:id', handle: (context) => ({ body: shownTo(context.session!, readProduct(context.services.db, shopOf(context), context.params.id!)) }) }),
  route({
    ...read,
    method: 'GET',
    path: '/products/barcode/:code',
    handle(context) {
      const { db } = context.services;
      const code = context.params.code!.trim();
      const own = db.prepare('SELECT id FROM products WHERE establishment_id = ? AND barcode = ? AND archived_at IS NULL').get(shopOf(context), code) as { id: string } | undefined;
      const sized = own
        ? undefined
        : (db
            .prepare(
              `SELECT v.id, v.product_id FROM product_variants v JOIN products p ON p.id = v.product_id
               WHERE p.establishment_id = ? AND v.barcode = ? AND v.archived_at IS NULL AND p.archived_at IS NULL`,
            )
            .get(shopOf(context), code) as { id: string; product_id: string } | undefined);
      const id = own?.id ?? sized?.product_id;
      if (!id) throw new ApiError(404, 'PRODUCT_NOT_FOUND');
      return { body: { ...shownTo(context.session!, readProduct(db, shopOf(context), id)), matched_variant_id: sized?.id ?? null } };
    },
  }),
  route({
    ...read,
    method: 'GET',
    path: '/products/:id/availability',
    handle(context) {
      const { db } = context.services;
      const article = readProduct(db, shopOf(context), context.params.id!);
      // Another shop of the same company carries the article when it lists the same barcode or reference.
      const shops = db
        .prepare('SELECT e.id, e.name FROM establishments e JOIN establishments mine ON mine.company_id = e.company_id WHERE mine.id = ? AND e.id <> mine.id ORDER BY e.name')
        .all(shopOf(context)) as { id: string; name: string }[];
      const other_shops = shops.map((shop) => {
        const twin = readProducts(db, shop.id).find(
          (candidate) => (article.barcode && candidate.barcode === article.barcode) || (article.reference && candidate.reference === article.reference),
        );
        const units = !twin
          ? []
          : twin.variants.length > 0
            ? twin.variants.map((variant) => ({ variant_id: variant.id, quantity: variant.stock_qty ?? 0 }))
            : [{ quantity: twin.stock_qty ?? 0 }];
        return { establishment_id: shop.id, name: shop.name, carried: twin !== undefined, units };
      });
      return { body: { other_shops } };
    },
  }),
  route({
    ...write,
    method: 'POST',
    path: '/products',
    body: productInputSchema,
    handle: (context) => written(context, createProduct(context.services.db, shopOf(context), context.body, nowOf(context)), 201),
  }),
  route({
    ...write,
    method: 'PUT',
    path: '/products/:id',
    body: productUpdateSchema,
    handle: (context) => written(context, updateProduct(context.services.db, shopOf(context), context.params.id!, context.body, nowOf(context))),
  }),
  route({
    ...write,
    method: 'DELETE',
    path: '/products/:id',
    handle(context) {
      const { db } = context.services;
      const row = productRow(db, shopOf(context), context.params.id!);
      if (db.prepare('SELECT 1 FROM stock_movements WHERE product_id = ? LIMIT 1').get(row.id)) throw new ApiError(409, 'PRODUCT_HAS_HISTORY');
      if (inAPack(context, row.id)) throw new ApiError(409, 'PRODUCT_IN_PACK');
      const documents = db.prepare("SELECT stored_file FROM product_documents WHERE product_id = ? AND source = 'file'").all(row.id) as { stored_file: string }[];
      db.prepare('DELETE FROM products WHERE id = ?').run(row.id);
      for (const file of [row.image_file as string | null, ...documents.map((document) => document.stored_file)]) removeFile(context.services, file);
      context.changed('catalogue.changed');
      return { status: 204 };
    },
  }),
  route({
    ...write,
    method: 'POST',
    path: '/products/batch',
    body: productBatchSchema,
    handle: (context) => ({ body: runBatch(context) }),
  }),
  route({
    ...write,
    method: 'POST',
    path: '/products/to-complete',
    body: quickArticleSchema,
    handle(context) {
      const { db } = context.services;
      const { sizes, ...article } = context.body;
      const at = nowOf(context);
      const created = createProduct(db, shopOf(context), { ...article, type: 'consumable', needs_completion: true }, at);
      replaceVariants(db, shopOf(context), created.id, sizes.map((label) => ({ label })), at);
      return written(context, created, 201);
    },
  }),
  route({
    ...write,
    method: 'PUT',
    path: '/products/:id/variants',
    body: variantListSchema,
    handle: (context) =>
      written(context, { id: context.params.id!, stockMoved: replaceVariants(context.services.db, shopOf(context), context.params.id!, context.body.variants, nowOf(context)) }),
  }),
  route({
    ...write,
    method: 'POST',
    path: '/products/:id/archive',
    handle(context) {
      const { db } = context.services;
      const record = readProduct(db, shopOf(context), context.params.id!);
      if (hasStock(record)) throw new ApiError(409, 'PRODUCT_HAS_STOCK');
      db.prepare('UPDATE products SET archived_at = COALESCE(archived_at, ?), updated_at = ? WHERE id = ?').run(nowOf(context), nowOf(context), record.id);
      db.prepare('DELETE FROM product_favorites WHERE product_id = ?').run(record.id);
      return written(context, { id: record.id, stockMoved: false });
    },
  }),
  route({
    ...write,
    method: 'POST',
    path: '/products/:id/unarchive',
    handle(context) {
      const row = productRow(context.services.db, shopOf(context), context.params.id!);
      context.services.db.prepare('UPDATE products SET archived_at = NULL, updated_at = ? WHERE id = ?').run(nowOf(context), row.id);
      return written(context, { id: row.id, stockMoved: false });
    },
  }),
  route({
    ...write,
    method: 'POST',
    path: '/products/:id/favorite',
    handle(context) {
      const { db } = context.services;
      const row = productRow(db, shopOf(context), context.params.id!);
      if (row.archived_at) throw new ApiError(409, 'PRODUCT_ARCHIVED');
      const already = db.prepare('SELECT 1 FROM product_favorites WHERE establishment_id = ? AND product_id = ?').get(shopOf(context), row.id);
      if (!already) {
        const { count } = db.prepare('SELECT COUNT(*) AS count FROM product_favorites WHERE establishment_id = ?').get(shopOf(context)) as { count: number };
        if (count >= FAVORITE_LIMIT) throw new ApiError(409, 'FAVORITE_LIMIT_REACHED', String(FAVORITE_LIMIT), { limit: FAVORITE_LIMIT });
        db.prepare('INSERT INTO product_favorites (establishment_id, product_id, created_at) VALUES (?, ?, ?)').run(shopOf(context), row.id, nowOf(context));
      }
      return written(context, { id: row.id, stockMoved: false });
    },
  }),
  route({
    ...write,
    method: 'DELETE',
    path: '/products/:id/favorite',
    handle(context) {
      const row = productRow(context.services.db, shopOf(context), context.params.id!);
      context.services.db.prepare('DELETE FROM product_favorites WHERE establishment_id = ? AND product_id = ?').run(shopOf(context), row.id);
      return written(context, { id: row.id, stockMoved: false });
    },
  }),
];
