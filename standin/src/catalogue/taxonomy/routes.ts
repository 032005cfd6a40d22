import { classificationSuggestBody, productSuggestBody, tradesBody, type ProductSuggestion, type Trade } from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';
import { route, type RouteContext } from '../../http/routes.ts';
import { requireOwner } from '../../routes/terminals.ts';
import { suggestBrand, suggestClassification } from './suggest.ts';
import { classificationNodes, parseTrades, shopCategories, treeLocaleOf } from './tree.ts';

/** A shop's trades; a training twin that has none of its own practises with its real shop's. */
export function tradesOf(db: Db, establishmentId: string): Trade[] {
  const row = db
    .prepare(
      `SELECT shop.trades AS own, real.trades AS real FROM establishments shop
         LEFT JOIN establishments real ON real.id = shop.training_twin_of
        WHERE shop.id = ?`,
    )
    .get(establishmentId) as { own: string; real: string | null } | undefined;
  if (!row) return [];
  const own = parseTrades(row.own);
  return own.length > 0 || row.real === null ? own : parseTrades(row.real);
}

/** The language asked for, else the signed-in user's. */
function localeOf({ services, session, query }: RouteContext<unknown>) {
  const asked = query.get('locale');
  if (asked !== null) return treeLocaleOf(asked);
  const user = services.db.prepare('SELECT locale FROM users WHERE id = ?').get(session!.userId) as { locale: string } | undefined;
  return treeLocaleOf(user?.locale ?? null);
}

const shopTree = (context: RouteContext<unknown>) => classificationNodes(localeOf(context), tradesOf(context.services.db, context.session!.establishmentId));

/** The classification tree, the shop's shelves and trades, and naming proposals. */
export const taxonomyRoutes = [
  route({
    method: 'GET',
    path: '/categories/gpc',
    access: 'session',
    handle: (context) => ({ body: shopTree(context) }),
  }),
  route({
    method: 'POST',
    path: '/categories/gpc/suggest',
    access: 'session',
    permission: 'can_edit_catalogue',
    body: classificationSuggestBody,
    handle: (context) => ({ body: suggestClassification(shopTree(context), context.body.name) }),
  }),
  route({
    method: 'GET',
    path: '/categories',
    access: 'session',
    handle(context) {
      const { db } = context.services;
      const shop = context.session!.establishmentId;
      const inUse = db.prepare('SELECT DISTINCT category_code FROM products WHERE establishment_id = ? AND category_code IS NOT NULL').pluck().all(shop) as string[];
      return { body: shopCategories(localeOf(context), tradesOf(db, shop), new Set(inUse)) };
    },
  }),
  route({
    method: 'GET',
    path: '/establishments/me/trades',
    access: 'session',
    handle: ({ services, session }) => ({ body: { trades: tradesOf(services.db, session!.establishmentId) } }),
  }),
  route({
    method: 'PUT',
    path: '/establishments/me/trades',
    access: 'session',
    body: tradesBody,
    handle({ services, session, body, changed }) {
      requireOwner(session!);
      services.db.prepare('UPDATE establishments SET trades = ? WHERE id = ?').run(JSON.stringify(body.trades), session!.establishmentId);
      // Shelves and favoured branches follow the trades.
      changed('establishment.changed');
      changed('catalogue.changed');
      return { body: { trades: body.trades } };
    },
  }),
  route({
    method: 'POST',
    path: '/products/suggest',
    access: 'session',
    permission: 'can_edit_catalogue',
    body: productSuggestBody,
    handle(context) {
      const { body, services, session } = context;
      const reply: ProductSuggestion = {};
      if (body.fields.includes('brand')) {
        const brands = services.db
          .prepare('SELECT DISTINCT brand FROM products WHERE establishment_id = ? AND brand IS NOT NULL AND archived_at IS NULL')
          .pluck()
          .all(session!.establishmentId) as string[];
        const brand = suggestBrand(brands, body.name) ?? (body.source_name ? suggestBrand(brands, body.source_name) : null);
        reply.brand = { status: brand ? 'found' : 'nothing', brand };
      }
      if (body.fields.includes('classification')) {
        const tree = shopTree(context);
        const fromName = suggestClassification(tree, body.name);
        // The barcode database's own name or category may say what a shop's short name does not.
        const fallback = [body.source_name, body.source_category].filter((text): text is string => !!text?.trim());
        reply.classification =
          fromName.status === 'found' ? fromName : (fallback.map((text) => suggestClassification(tree, text)).find((s) => s.status === 'found') ?? fromName);
      }
      return { body: reply };
    },
  }),
];
