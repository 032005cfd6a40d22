import { TRADE_IN_KINDS } from '@tarvo/caisse-core';
import { z } from 'zod';
import { createProduct } from '../catalogue/products/writes.ts';
import { customerOf } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { exportQuerySchema, parsedQuery, registerEntry, registerFile, registerPage, registerQuerySchema } from './register.ts';

const articleBodySchema = z.object(
  {
    kind: z.enum(TRADE_IN_KINDS, { error: 'INVALID_TRADE_IN_ARTICLE' }),
    brand: z.string({ error: 'INVALID_TRADE_IN_ARTICLE' }).trim().max(120, { error: 'INVALID_TRADE_IN_ARTICLE' }).nullish(),
    model: z.string({ error: 'INVALID_TRADE_IN_ARTICLE' }).trim().max(120, { error: 'INVALID_TRADE_IN_ARTICLE' }).nullish(),
  },
  { error: 'INVALID_TRADE_IN_ARTICLE' },
);

/**
 * The article a bought-back object becomes: the shop's used article of that name, else a new one
 * whose stock is counted from the first object in and which the owner completes (rate, price).
 */
function tradeInArticle(db: Db, establishmentId: string, body: z.infer<typeof articleBodySchema>, at: string) {
  const name = [body.brand, body.model].filter(Boolean).join(' ');
  if (name === '') throw new ApiError(422, 'INVALID_TRADE_IN_ARTICLE', 'brand or model');
  const found = db
    .prepare(`SELECT id, name FROM products WHERE establishment_id = ? AND type = 'consumable' AND archived_at IS NULL AND condition IN ('used', 'refurbished')
       AND name = ? COLLATE NOCASE ORDER BY created_at LIMIT 1`)
    .get(establishmentId, name) as { id: string; name: string } | undefined;
  if (found) return { product_id: found.id, variant_id: null, name: found.name, created: false };
  const { id } = createProduct(db, establishmentId, { type: 'consumable', name, brand: body.brand || null, condition: 'used', vat_scheme: 'normal', stock_qty: null, needs_completion: true }, at);
  return { product_id: id, variant_id: null, name, created: true };
}

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function knownCustomer(context: RouteContext<unknown>, id: string | null): void {
  if (id !== null && !customerOf(context.services.db, shopOf(context), id)) throw new ApiError(404, 'CUSTOMER_NOT_FOUND', id);
}

const ownerOnly = (context: RouteContext<unknown>) => {
  if (context.session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
};

/** Linking a bought-back object to the catalogue, what the shop knows of it, and the register. */
export const tradeInRoutes = [
  route({
    method: 'POST',
    path: '/trade-ins/article',
    access: 'session',
    permission: 'can_trade_in',
    body: articleBodySchema,
    handle: (context) => ({ body: tradeInArticle(context.services.db, shopOf(context), context.body, context.services.now().toISOString()) }),
  }),
  // Units are known by serial or marking once serialised units are kept; this service keeps none yet.
  route({
    method: 'GET',
    path: '/trade-ins/own-item',
    access: 'session',
    permission: 'can_trade_in',
    handle(context) {
      knownCustomer(context, context.query.get('customer_id') || null);
      return { body: { known: false, tracked_item_id: null, owner_customer_id: null, in_stock: false } };
    },
  }),
  route({
    method: 'GET',
    path: '/trade-ins/customer-items',
    access: 'session',
    permission: 'can_trade_in',
    handle(context) {
      const customerId = context.query.get('customer_id');
      if (!customerId) throw new ApiError(400, 'CUSTOMER_REQUIRED');
      knownCustomer(context, customerId);
      return { body: { items: [] } };
    },
  }),
  route({
    method: 'GET',
    path: '/trade-ins/register',
    access: 'session',
    handle(context) {
      ownerOnly(context);
      return { body: registerPage(context.services.db, shopOf(context), parsedQuery(registerQuerySchema, context.query)) };
    },
  }),
  route({
    method: 'GET',
    path: '/trade-ins/register/export',
    access: 'session',
    handle(context) {
      ownerOnly(context);
      const file = registerFile(context.services.db, shopOf(context), parsedQuery(exportQuerySchema, context.query));
      return { body: { url: context.services.documents.publish(file), file_name: file.fileName } };
    },
  }),
  route({
    method: 'GET',
    path: '/trade-ins/register/:id',
    access: 'session',
    handle(context) {
      ownerOnly(context);
      return { body: registerEntry(context.services.db, shopOf(context), context.params.id!) };
    },
  }),
];
