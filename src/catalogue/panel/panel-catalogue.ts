// The till panel's articles: the cached catalogue less what the open ticket holds, narrowed by
// kind, shelf, search and filters, exhausted articles after the others.
import { CATALOGUE_FIELDS, catalogueDocument, searchItems, sellableOf, stockStatusOf, type DisplayPrice, type MatchMode, type ProductRecord, type SearchDocument } from '@tarvo/caisse-core';
import type { PanelFilters, PanelKind, PanelSort } from './panel-filters.ts';

/** The lowest display price of an article and its live variants, and whether any announces a reduction. */
/** The price the till shows for an article, or one of its sizes: the rule pricing's `displayPrice`. */
export type DisplayPriceOf = (product: ProductRecord, variantId?: string | null) => DisplayPrice;

const announcesReduction = (price: DisplayPrice) => (price.reductionBasisPoints ?? 0) > 0;

/** One shown price per live size (or the article's own): what the price range is checked on. */
const sizePrices = (product: ProductRecord, displayPrice: DisplayPriceOf) =>
  product.variants.length > 0 ? product.variants.map((variant) => displayPrice(product, variant.id)) : [displayPrice(product)];

/** Quantity of an article (or one of its variants) already on the open ticket. */
export type HeldQuantity = (productId: string, variantId: string | null) => number;

/** Sales figures for the sales sorts, when the till has them. */
export type SalesOf = (productId: string) => { quantity: number; lastSoldAt: string | null } | undefined;

export interface PanelQuery {
  kind: PanelKind;
  category: string | null;
  search: string;
  filters: PanelFilters;
  sort: PanelSort;
  language: string;
  held: HeldQuantity;
  displayPrice: DisplayPriceOf;
  sales?: SalesOf;
}

export interface PanelResult {
  articles: ProductRecord[];
  /** Ids of the articles shown that cannot be sold any more (packs by their components). */
  exhausted: ReadonlySet<string>;
  mode: MatchMode;
}

/** Each article's last copy less the ticket, with the quantities it was taken for. */
const lessened = new WeakMap<ProductRecord, { taken: string; copy: ProductRecord }>();

/**
 * The catalogue as the panel may sell it: counted quantities less what the ticket already holds.
 * Untouched articles stay the same objects, and a held article the same copy while the ticket
 * holds the same of it, so their search documents stay cached and their tiles are not drawn again.
 */
export function lessTheTicket(products: readonly ProductRecord[], held: HeldQuantity): ProductRecord[] {
  function less<T extends number | null | undefined>(quantity: T, taken: number): T {
    return (typeof quantity === 'number' ? quantity - taken : quantity) as T;
  }
  return products.map((product) => {
    const taken = held(product.id, null);
    const variantsTaken = product.variants.map((variant) => held(product.id, variant.id));
    if (taken === 0 && variantsTaken.every((quantity) => quantity === 0)) return product;
    const signature = `${taken}/${variantsTaken.join('/')}`;
    const previous = lessened.get(product);
    if (previous?.taken === signature) return previous.copy;
    const variants = product.variants.map((variant, index) => {
      const quantity = variantsTaken[index]!;
      return quantity === 0 ? variant : { ...variant, stock_qty: less(variant.stock_qty, quantity), sellable_qty: less(variant.sellable_qty, quantity) };
    });
    const copy = { ...product, variants, ...(taken !== 0 && { stock_qty: less(product.stock_qty, taken), sellable_qty: less(product.sellable_qty, taken) }) };
    lessened.set(product, { taken: signature, copy });
    return copy;
  });
}

/** Whether some of an article can still be sold: uncounted stock always can. */
function sellable(product: ProductRecord, quantity = 1): boolean {
  const status = stockStatusOf(product);
  return status === null || !status.countedAll || status.left >= quantity;
}

/** A pack is there when each slot has an option with enough of its article. */
function packSellable(pack: NonNullable<ProductRecord['pack']>, byId: ReadonlyMap<string, ProductRecord>): boolean {
  return pack.slots.every((slot) =>
    slot.options.some((option) => {
      const component = byId.get(option.product_id);
      return component !== undefined && sellable(component, slot.quantity);
    }),
  );
}

function inStock(product: ProductRecord, byId: ReadonlyMap<string, ProductRecord>): boolean {
  if (product.type === 'service') return true;
  return product.pack ? packSellable(product.pack, byId) : sellable(product);
}

/** Exhausted as the stock status reads it: an article whose stock is all held reads held, not exhausted. */
function exhaustedOf(product: ProductRecord, byId: ReadonlyMap<string, ProductRecord>): boolean {
  if (product.type === 'service') return false;
  return product.pack ? !packSellable(product.pack, byId) : (stockStatusOf(product)?.exhausted ?? false);
}

const conditionOf = (product: ProductRecord) => product.condition ?? 'new';

function meetsFilters(product: ProductRecord, filters: PanelFilters, byId: ReadonlyMap<string, ProductRecord>, displayPrice: DisplayPriceOf): boolean {
  const condition = conditionOf(product);
  if (filters.condition === 'not_new' ? condition === 'new' : filters.condition !== 'all' && condition !== filters.condition) return false;
  if (filters.brand !== '' && product.brand?.trim().toLocaleLowerCase() !== filters.brand.trim().toLocaleLowerCase()) return false;
  if (filters.modelYear !== null && product.model_year !== filters.modelYear) return false;
  if (filters.inStockOnly && !inStock(product, byId)) return false;
  if (filters.tracking !== 'all' && (product.type === 'service' || product.tracks_units !== (filters.tracking === 'units'))) return false;
  if (filters.size !== '') {
    const sized = product.variants.filter((variant) => variant.label === filters.size);
    if (!sized.some((variant) => !filters.inStockOnly || (sellableOf(variant) ?? 1) > 0)) return false;
  }
  if (filters.engravingOnly && !product.engraving_required) return false;
  if (filters.promotedOnly && !announcesReduction(displayPrice(product))) return false;
  if (filters.minCents !== null || filters.maxCents !== null) {
    const cents = sizePrices(product, displayPrice).map((price) => price.unitTtcCents).filter((value): value is number => value !== null);
    if (cents.length === 0) return false;
    const lowest = Math.min(...cents);
    const highest = Math.max(...cents);
    if (filters.minCents !== null && highest < filters.minCents) return false;
    if (filters.maxCents !== null && lowest > filters.maxCents) return false;
  }
  return true;
}

/** Filters the catalogue no longer supports go back to their default: a brand or size gone, tracking when every article counts alike. */
export function settleFilters(filters: PanelFilters, products: readonly ProductRecord[]): PanelFilters {
  const brands = new Set(products.map((product) => product.brand?.trim().toLocaleLowerCase()).filter(Boolean));
  const sizes = new Set(products.flatMap((product) => product.variants.map((variant) => variant.label)));
  const trackings = new Set(products.filter((product) => product.type !== 'service').map((product) => product.tracks_units));
  return {
    ...filters,
    brand: filters.brand !== '' && !brands.has(filters.brand.trim().toLocaleLowerCase()) ? '' : filters.brand,
    size: filters.size !== '' && !sizes.has(filters.size) ? '' : filters.size,
    tracking: trackings.size < 2 ? 'all' : filters.tracking,
  };
}

function comparator(query: PanelQuery, displayPrice: DisplayPriceOf): (a: ProductRecord, b: ProductRecord) => number {
  const names = new Intl.Collator(query.language, { sensitivity: 'base', numeric: true });
  const byName = (a: ProductRecord, b: ProductRecord) => names.compare(a.name, b.name);
  const priceOf = (product: ProductRecord) => displayPrice(product).unitTtcCents ?? Number.POSITIVE_INFINITY;
  const stockOf = (product: ProductRecord) => stockStatusOf(product)?.left ?? Number.POSITIVE_INFINITY;
  const sold = (product: ProductRecord) => query.sales?.(product.id);
  const then = (first: number, a: ProductRecord, b: ProductRecord) => first || byName(a, b);
  switch (query.sort) {
    case 'name_asc': return byName;
    case 'name_desc': return (a, b) => byName(b, a);
    case 'price_asc': return (a, b) => then(priceOf(a) - priceOf(b) || 0, a, b);
    case 'price_desc': return (a, b) => then(priceOf(b) - priceOf(a) || 0, a, b);
    case 'stock_asc': return (a, b) => then(stockOf(a) - stockOf(b) || 0, a, b);
    case 'recent': return (a, b) => then(b.created_at.localeCompare(a.created_at), a, b);
    case 'best_sellers': return (a, b) => then((sold(b)?.quantity ?? 0) - (sold(a)?.quantity ?? 0), a, b);
    case 'last_sold': return (a, b) => then((sold(b)?.lastSoldAt ?? '').localeCompare(sold(a)?.lastSoldAt ?? ''), a, b);
  }
}

const documents = new WeakMap<ProductRecord, SearchDocument>();
function documentOf(product: ProductRecord): SearchDocument {
  let document = documents.get(product);
  if (!document) documents.set(product, (document = catalogueDocument(product)));
  return document;
}

/** The panel's articles in the order shown; `mode` says when the search had to forgive a typo. */
export function panelArticles(products: readonly ProductRecord[], query: PanelQuery): PanelResult {
  const available = lessTheTicket(products, query.held);
  const byId = new Map(available.map((product) => [product.id, product]));
  const { displayPrice } = query;
  const filters = settleFilters(query.filters, available);
  const candidates = available.filter(
    (product) =>
      product.for_sale &&
      product.archived_at === null &&
      (query.kind === 'all' || (query.kind === 'services') === (product.type === 'service')) &&
      (query.category === null || product.category_code === query.category) &&
      meetsFilters(product, filters, byId, displayPrice),
  );
  const found = searchItems(query.search, candidates, documentOf, CATALOGUE_FIELDS);
  const tierOf = new Map(found.hits.map((hit) => [hit.item, hit.tier]));
  const exhausted = new Map(found.hits.map((hit) => [hit.item, exhaustedOf(hit.item, byId)]));
  const chosen = comparator(query, displayPrice);
  const articles = found.hits
    .map((hit) => hit.item)
    .sort((a, b) => Number(exhausted.get(a)) - Number(exhausted.get(b)) || tierOf.get(a)! - tierOf.get(b)! || chosen(a, b));
  return { articles, exhausted: new Set(articles.filter((product) => exhausted.get(product)).map((product) => product.id)), mode: found.mode };
}
