// The price and stock check: what it shows, the stock grid of this shop and the company's others,
// and the end of the rule that prices the article today.

import { CATALOGUE_FIELDS, catalogueDocument, searchItems, sellableOf, type PriceRulebook, type ProductRecord } from '@tarvo/caisse-core';

export type PriceCheckShown =
  | { readonly kind: 'empty' }
  | { readonly kind: 'article'; readonly productId: string; readonly variantId: string | null }
  | { readonly kind: 'unknown'; readonly code: string; readonly fromSearch: boolean }
  | { readonly kind: 'failed'; readonly code: string };

export const ARTICLE_REFRESH_MS = 30_000;
export const SEARCH_MIN_CHARS = 2;
export const SEARCH_MAX_RESULTS = 8;

export interface AvailabilityUnit {
  readonly variant_id?: string | null;
  readonly quantity: number;
  /** Set for stock on order: the day it is expected, or null when undated. */
  readonly expected_at?: string | null;
}

export interface OtherShop {
  readonly establishment_id: string;
  readonly name: string;
  readonly carried: boolean;
  readonly units: readonly AvailabilityUnit[];
}

export interface Availability {
  readonly other_shops: readonly OtherShop[];
}

export interface GridColumn {
  readonly variantId: string | null;
  readonly label: string | null;
  readonly forSale: boolean;
}

export type GridRow =
  | { readonly kind: 'here'; readonly cells: readonly { readonly sellable: number | null; readonly reserved: number }[] }
  | { readonly kind: 'shop'; readonly name: string; readonly cells: readonly number[] }
  | { readonly kind: 'shop_total'; readonly name: string; readonly total: number }
  | { readonly kind: 'shop_not_carried'; readonly name: string }
  | { readonly kind: 'incoming'; readonly day: string; readonly cells: readonly number[] }
  | { readonly kind: 'incoming_later'; readonly cells: readonly number[] }
  | { readonly kind: 'incoming_undated'; readonly cells: readonly number[] };

export function gridColumns(article: ProductRecord): GridColumn[] {
  if (article.variants.length === 0) return [{ variantId: null, label: null, forSale: article.for_sale }];
  return article.variants.map((variant) => ({ variantId: variant.id, label: variant.label, forSale: variant.for_sale }));
}

const onOrder = (unit: AvailabilityUnit) => unit.expected_at !== undefined;
const INCOMING_DAYS_SHOWN = 2;

/** Sums units into the grid's columns; a unit without a size counts in a grid without sizes. */
function cellsOf(columns: readonly GridColumn[], units: readonly AvailabilityUnit[]): number[] {
  return columns.map((column) => units.filter((unit) => (unit.variant_id ?? null) === column.variantId).reduce((sum, unit) => sum + unit.quantity, 0));
}

/**
 * This shop first; then the others by name: those carrying the article per size, those carrying it
 * only without sizes (as a total), those not carrying it; then stock on order by expected day.
 */
export function stockGrid(article: ProductRecord, availability: Availability | null): { columns: GridColumn[]; rows: GridRow[] } {
  const columns = gridColumns(article);
  const here: GridRow = {
    kind: 'here',
    cells: columns.map((column) => {
      const stock = column.variantId ? article.variants.find((variant) => variant.id === column.variantId)! : article;
      return { sellable: sellableOf({ stock_qty: stock.stock_qty, sellable_qty: stock.sellable_qty ?? null, reserved_qty: stock.reserved_qty ?? 0 }), reserved: stock.reserved_qty ?? 0 };
    }),
  };
  const rows: GridRow[] = [here];
  if (!availability) return { columns, rows };
  const shops = [...availability.other_shops].sort((a, b) => a.name.localeCompare(b.name));
  const sized = article.variants.length > 0;
  const perSize: GridRow[] = [];
  const totals: GridRow[] = [];
  const notCarried: GridRow[] = [];
  for (const shop of shops) {
    const onHand = shop.units.filter((unit) => !onOrder(unit));
    if (!shop.carried) notCarried.push({ kind: 'shop_not_carried', name: shop.name });
    else if (sized && shop.units.length > 0 && shop.units.every((unit) => !unit.variant_id)) totals.push({ kind: 'shop_total', name: shop.name, total: onHand.reduce((sum, unit) => sum + unit.quantity, 0) });
    else perSize.push({ kind: 'shop', name: shop.name, cells: cellsOf(columns, onHand) });
  }
  rows.push(...perSize, ...totals, ...notCarried);

  const incoming = shops.flatMap((shop) => shop.units.filter(onOrder));
  const days = [...new Set(incoming.map((unit) => unit.expected_at).filter((day): day is string => typeof day === 'string'))].sort();
  for (const day of days.slice(0, INCOMING_DAYS_SHOWN)) rows.push({ kind: 'incoming', day, cells: cellsOf(columns, incoming.filter((unit) => unit.expected_at === day)) });
  const later = new Set(days.slice(INCOMING_DAYS_SHOWN));
  if (later.size > 0) rows.push({ kind: 'incoming_later', cells: cellsOf(columns, incoming.filter((unit) => later.has(unit.expected_at ?? ''))) });
  const undated = incoming.filter((unit) => unit.expected_at === null);
  if (undated.length > 0) rows.push({ kind: 'incoming_undated', cells: cellsOf(columns, undated) });
  return { columns, rows };
}

/** The last day a rule version holds, from its date windows; null when it has no end. */
export function ruleEndOf(rulebook: PriceRulebook | null, versionId: string): string | null {
  const version = rulebook?.versions.find((entry) => entry.versionId === versionId);
  if (!version || version.inert !== null) return null;
  const ends = version.conditions.flatMap((condition) => (condition.kind === 'date_window' && condition.params.to !== null ? [condition.params.to] : []));
  return ends.length === 0 ? null : ends.sort()[0]!;
}

/** Matches of a typed search: sellable articles by name, reference or code, archived ones last. */
/** Whether the text is an article's or a size's barcode as it stands: Enter then takes that article, as a scan would. */
export function isArticleCode(catalogue: readonly ProductRecord[], text: string): boolean {
  const code = text.trim();
  return code !== '' && catalogue.some((article) => article.barcode === code || article.variants.some((variant) => variant.barcode === code));
}

export function searchArticles(catalogue: readonly ProductRecord[], text: string): ProductRecord[] {
  if (text.trim().length < SEARCH_MIN_CHARS) return [];
  const sellable = catalogue.filter((article) => article.for_sale && !article.is_system);
  const matches = searchItems(text, sellable, (article) => catalogueDocument(article), CATALOGUE_FIELDS).hits.map((hit) => hit.item);
  return [...matches.filter((article) => !article.archived_at), ...matches.filter((article) => article.archived_at)].slice(0, SEARCH_MAX_RESULTS);
}
