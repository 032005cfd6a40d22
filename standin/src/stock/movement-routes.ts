import { csvDialect, csvFile, formatExportAmount, stockMovementInputSchema, writeCsv, type CurrencyCode, type ImpactedRecords, type StockMovementPayload, type StockMovementRecord } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { csvAttachment } from '../http/attachment.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { appendStockMovement, type MovementRow } from './ledger.ts';
import { findMovement, journalPage, journalQuery, journalRows, journalTotals, reversalRefusal } from './journal.ts';
import { recordExport } from '../journal/export-events.ts';

const MAX_PAGE = 500;
const DEFAULT_PAGE = 50;
const EXPORT_CAP = 100_000;

interface StockedProduct {
  id: string;
  type: string;
  is_system: number;
  tracks_units: number;
  expiry_kind: string | null;
}

interface CountedTarget {
  stock_qty: number | null;
}

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function pageOf(query: URLSearchParams): { limit: number; offset: number } {
  const limit = query.get('limit') === null ? DEFAULT_PAGE : Number(query.get('limit'));
  const offset = query.get('offset') === null ? 0 : Number(query.get('offset'));
  if (!Number.isInteger(limit) || limit < 1 || limit > MAX_PAGE) throw new ApiError(400, 'INVALID_LIMIT', `1 to ${MAX_PAGE}`);
  if (!Number.isSafeInteger(offset) || offset < 0) throw new ApiError(400, 'INVALID_OFFSET');
  return { limit, offset };
}

function loadProduct(db: Db, establishmentId: string, id: string): StockedProduct {
  const product = db
    .prepare('SELECT id, type, is_system, tracks_units, expiry_kind FROM products WHERE id = ? AND establishment_id = ?')
    .get(id, establishmentId) as StockedProduct | undefined;
  if (!product) throw new ApiError(404, 'PRODUCT_NOT_FOUND');
  return product;
}

/** The counter a manual movement moves: the variant's when the article is sold in sizes, else its own. */
function counterOf(db: Db, product: StockedProduct, variantId: string | null | undefined): CountedTarget {
  const sized = (db.prepare('SELECT COUNT(*) AS n FROM product_variants WHERE product_id = ? AND archived_at IS NULL').get(product.id) as { n: number }).n > 0;
  if (!sized) {
    if (variantId) throw new ApiError(404, 'VARIANT_NOT_FOUND');
    return db.prepare('SELECT stock_qty FROM products WHERE id = ?').get(product.id) as CountedTarget;
  }
  if (!variantId) throw new ApiError(400, 'VARIANT_REQUIRED');
  const variant = db
    .prepare('SELECT stock_qty FROM product_variants WHERE id = ? AND product_id = ? AND archived_at IS NULL')
    .get(variantId, product.id) as CountedTarget | undefined;
  if (!variant) throw new ApiError(404, 'VARIANT_NOT_FOUND');
  return variant;
}

/** Checks what the body alone cannot: the article takes manual movements, and an exit leaves no debt. */
function checkManualMovement(db: Db, establishmentId: string, input: StockMovementPayload): void {
  const product = loadProduct(db, establishmentId, input.product_id);
  if (product.is_system || product.type !== 'consumable') throw new ApiError(409, 'PRODUCT_NOT_STOCKABLE');
  // Units tracked one by one move through their own records; their counter follows from them.
  if (product.tracks_units) throw new ApiError(409, 'TRACKED_COUNTER_IS_DERIVED');
  const counter = counterOf(db, product, input.variant_id);
  if (input.open_tracking && counter.stock_qty !== null) throw new ApiError(409, 'ALREADY_TRACKED');
  if (!input.open_tracking && counter.stock_qty === null) throw new ApiError(409, 'STOCK_NOT_COUNTED');
  if (input.best_before !== undefined && !product.expiry_kind) throw new ApiError(400, 'BEST_BEFORE_NOT_APPLICABLE');
  const after = (counter.stock_qty ?? 0) + input.quantity_delta;
  if (after < 0) throw new ApiError(409, 'INSUFFICIENT_STOCK', String(counter.stock_qty), { stock: counter.stock_qty });
}

function movementOrThrow(context: RouteContext<unknown>, id: string): StockMovementRecord {
  const movement = findMovement(context.services.db, shopOf(context), id);
  if (!movement) throw new ApiError(404, 'MOVEMENT_NOT_FOUND');
  return movement;
}

function recorded(context: RouteContext<unknown>, row: MovementRow) {
  context.changed('stock.changed');
  return movementOrThrow(context, row.id);
}

const reverseBody = z.object({
  comment: z.string({ error: 'INVALID_COMMENT' }).trim().max(1000, { error: 'INVALID_COMMENT' }).nullable().optional(),
});

function shopFormats(db: Db, establishmentId: string): { currency: CurrencyCode; locale: string } {
  return db.prepare('SELECT currency, locale FROM establishments WHERE id = ?').get(establishmentId) as { currency: CurrencyCode; locale: string };
}

const EXPORT_HEADER = ['Date', 'Article', 'Déclinaison', 'Sens', 'Motif', 'Origine', 'Quantité', 'Stock après', 'Valeur HT', 'Commentaire', 'Employé'];

export const movementRoutes = [
  route({
    method: 'POST',
    path: '/stock-movements',
    access: 'session',
    permission: 'can_adjust_stock',
    body: stockMovementInputSchema,
    handle(context) {
      const input = context.body;
      const db = context.services.db;
      checkManualMovement(db, shopOf(context), input);
      const row = appendStockMovement(db, {
        establishmentId: shopOf(context),
        productId: input.product_id,
        variantId: input.variant_id ?? null,
        quantityDelta: input.quantity_delta,
        reason: input.reason,
        source: 'manual',
        openTracking: input.open_tracking === true,
        comment: input.comment ?? null,
        unitCostCents: input.unit_cost_cents ?? null,
        beneficiaryCustomerId: input.beneficiary_customer_id ?? null,
        givenUnitValueTtcCents: input.given_unit_value_ttc_cents ?? null,
        bestBefore: input.best_before ?? null,
        operatorUserId: context.session!.userId,
        terminalId: context.register?.id ?? null,
        at: context.services.now().toISOString(),
      });
      // Reservations of quotes and repairs are not kept by this service, so no exit can make one short.
      const impacted: ImpactedRecords = { impacted_quotes: [], impacted_repairs: [] };
      return { status: 201, body: { ...recorded(context, row), ...impacted } };
    },
  }),
  route({
    method: 'POST',
    path: '/stock-movements/:id/reverse',
    access: 'session',
    permission: 'can_adjust_stock',
    body: reverseBody,
    handle(context) {
      const db = context.services.db;
      const original = db
        .prepare('SELECT m.*, p.tracks_units FROM stock_movements m JOIN products p ON p.id = m.product_id WHERE m.id = ? AND m.establishment_id = ?')
        .get(context.params.id, shopOf(context)) as (MovementRow & { tracks_units: number }) | undefined;
      if (!original) throw new ApiError(404, 'MOVEMENT_NOT_FOUND');
      const refusal = reversalRefusal(original);
      if (refusal) throw new ApiError(409, refusal);
      const product = loadProduct(db, shopOf(context), original.product_id);
      const counter = counterOf(db, product, original.variant_id);
      if ((counter.stock_qty ?? 0) - original.quantity_delta < 0) {
        throw new ApiError(409, 'INSUFFICIENT_STOCK', String(counter.stock_qty), { stock: counter.stock_qty });
      }
      const row = appendStockMovement(db, {
        establishmentId: shopOf(context),
        productId: original.product_id,
        variantId: original.variant_id,
        quantityDelta: -original.quantity_delta,
        reason: original.reason,
        source: 'manual',
        comment: context.body.comment || null,
        bestBefore: original.best_before,
        operatorUserId: context.session!.userId,
        terminalId: context.register?.id ?? null,
        reversesId: original.id,
        at: context.services.now().toISOString(),
      });
      return { status: 201, body: recorded(context, row) };
    },
  }),
  route({
    method: 'GET',
    path: '/stock-movements',
    access: 'session',
    permission: 'can_view_inventory',
    handle(context) {
      const page = pageOf(context.query);
      const journal = journalQuery(shopOf(context), context.query);
      return { body: { ...journalPage(context.services.db, journal, page), ...page } };
    },
  }),
  route({
    method: 'GET',
    path: '/stock-movements/export.csv',
    access: 'session',
    permission: 'can_view_inventory',
    handle(context) {
      const db = context.services.db;
      const journal = journalQuery(shopOf(context), context.query, { periodRequired: true });
      const { currency, locale } = shopFormats(db, shopOf(context));
      const dialect = csvDialect(locale);
      const rows = journalRows(db, journal, EXPORT_CAP).map((movement) => [
        movement.created_at,
        movement.product_name,
        movement.variant_label ?? '',
        movement.direction,
        movement.reason,
        movement.source,
        String(movement.quantity_delta),
        String(movement.stock_after),
        formatExportAmount(movement.value_cents, currency, dialect.decimalMark),
        movement.comment ?? '',
        movement.operator_name ?? '',
      ]);
      const file = csvFile(writeCsv([EXPORT_HEADER, ...rows], dialect, { trailingEol: true }));
      recordExport(context, 'stock_movements_csv', rows.length);
      return csvAttachment(file, 'mouvements-stock.csv');
    },
  }),
  route({
    method: 'GET',
    path: '/stock-movements/summary',
    access: 'session',
    permission: 'can_view_inventory',
    handle(context) {
      const journal = journalQuery(shopOf(context), context.query, { periodRequired: true });
      const reasons = journalTotals(context.services.db, journal);
      const sum = (direction: string, field: 'movements' | 'quantity' | 'value_cents') =>
        reasons.filter((entry) => entry.direction === direction).reduce((total, entry) => total + entry[field], 0);
      return {
        body: {
          from: context.query.get('from'),
          to: context.query.get('to'),
          movements: sum('in', 'movements') + sum('out', 'movements'),
          in_quantity: sum('in', 'quantity'),
          out_quantity: sum('out', 'quantity'),
          in_value_cents: sum('in', 'value_cents'),
          out_value_cents: sum('out', 'value_cents'),
          by_reason: reasons,
        },
      };
    },
  }),
  route({
    method: 'GET',
    path: '/stock-movements/dated-lots',
    access: 'session',
    permission: 'can_view_catalogue',
    handle(context) {
      const productId = context.query.get('product_id');
      if (!productId) throw new ApiError(400, 'PRODUCT_REQUIRED');
      loadProduct(context.services.db, shopOf(context), productId);
      const variantId = context.query.get('variant_id');
      const lots = context.services.db
        .prepare(
          `SELECT best_before AS date, SUM(quantity_delta) AS count FROM stock_movements
           WHERE establishment_id = ? AND product_id = ? AND variant_id IS ? AND best_before IS NOT NULL
           GROUP BY best_before HAVING SUM(quantity_delta) > 0 ORDER BY best_before`,
        )
        .all(shopOf(context), productId, variantId || null);
      return { body: lots };
    },
  }),
  route({
    method: 'GET',
    path: '/stock-movements/:id',
    access: 'session',
    permission: 'can_view_inventory',
    handle: (context) => ({ body: movementOrThrow(context, context.params.id!) }),
  }),
  route({
    method: 'GET',
    path: '/products/:id/movements',
    access: 'session',
    permission: 'can_view_catalogue',
    handle(context) {
      loadProduct(context.services.db, shopOf(context), context.params.id!);
      const query = new URLSearchParams({ product_id: context.params.id! });
      const journal = journalQuery(shopOf(context), query);
      const variantId = context.query.get('variant_id');
      const scoped = variantId ? { ...journal, where: `${journal.where} AND m.variant_id = ?`, values: [...journal.values, variantId] } : journal;
      return { body: journalPage(context.services.db, scoped, pageOf(context.query)) };
    },
  }),
  route({
    method: 'GET',
    path: '/products/:id/rental-bookings',
    access: 'session',
    permission: 'can_view_catalogue',
    handle(context) {
      loadProduct(context.services.db, shopOf(context), context.params.id!);
      // Bookings live on the rental platform, which this service is not linked to: the check cannot be made.
      return { body: { status: 'unavailable' } };
    },
  }),
];
