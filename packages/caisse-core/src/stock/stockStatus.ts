// How much of an article can still be sold, and what the catalogue row and the till tile flag.

export interface CountedStock {
  /** Null: not counted. */
  stock_qty: number | null;
  sellable_qty?: number | null;
  reserved_qty?: number | null;
}

export interface StockedVariant extends CountedStock {
  id: string;
  for_sale?: boolean;
}

export interface StockedArticle extends CountedStock {
  id: string;
  reorder_point?: number | null;
  variants?: readonly StockedVariant[];
}

export interface StockStatus {
  left: number;
  onHand: number;
  held: number;
  countedAll: boolean;
  exhausted: boolean;
  low: boolean;
  /** Everything left is held for quotes, orders or repairs. */
  heldFlag: boolean;
  notForSale: boolean;
  reserved: number;
}

export const DEFAULT_REORDER_POINT = 3;

/** What may be sold (reservations taken off, never below zero), or null when not counted. */
export function sellableOf(stock: CountedStock): number | null {
  if (stock.stock_qty === null) return null;
  const base = stock.sellable_qty ?? stock.stock_qty;
  return Math.max(0, base - (stock.reserved_qty ?? 0));
}

export function heldOf(stock: CountedStock): number {
  const sellable = sellableOf(stock);
  return sellable === null ? 0 : (stock.sellable_qty ?? stock.stock_qty!) - sellable;
}

/** The sellable part is 0 although goods are on the shelf: everything there is spoken for. */
export const isEntirelyHeld = (stock: CountedStock) => stock.sellable_qty === 0 && (stock.stock_qty ?? 0) > 0;

/**
 * The stock status of an article, less what the open ticket already takes (`inTicket` gets an
 * article or variant id). Null when nothing of it is counted.
 */
export function stockStatusOf(article: StockedArticle, inTicket: (id: string) => number = () => 0): StockStatus | null {
  const reorderPoint = article.reorder_point ?? DEFAULT_REORDER_POINT;
  const forSale = (article.variants ?? []).filter((variant) => variant.for_sale !== false);
  let left: number;
  let onHand: number;
  let held: number;
  let countedAll: boolean;
  let entirelyHeld: boolean;
  if (forSale.length === 0) {
    const sellable = sellableOf(article);
    if (sellable === null) return null;
    const taken = inTicket(article.id);
    left = sellable - taken;
    onHand = Math.max(0, article.stock_qty! - taken);
    held = heldOf(article);
    countedAll = true;
    entirelyHeld = left <= 0 && isEntirelyHeld(article);
  } else {
    const counted = forSale.filter((variant) => variant.stock_qty !== null);
    if (counted.length === 0) return null;
    left = 0;
    onHand = 0;
    held = 0;
    for (const variant of counted) {
      const taken = inTicket(variant.id);
      left += Math.max(0, sellableOf(variant)! - taken);
      onHand += Math.max(0, variant.stock_qty! - taken);
      held += heldOf(variant);
    }
    countedAll = counted.length === forSale.length;
    entirelyHeld = left <= 0 && counted.some(isEntirelyHeld);
  }
  // An article whose sellable part is 0 with goods on the shelf reads held, never exhausted.
  const heldFlag = (held > 0 && left <= 0) || entirelyHeld;
  return {
    left,
    onHand,
    held,
    countedAll,
    exhausted: countedAll && left <= 0 && !entirelyHeld,
    low: left > 0 && left <= reorderPoint,
    heldFlag,
    notForSale: held === 0 && onHand > 0 && left <= 0 && !entirelyHeld,
    reserved: held,
  };
}

/** A trade-in article with nothing left is spent: the list may hide it. */
export const isSpentTradeIn = (article: { created_from_trade_in?: boolean; stock_qty: number | null }) =>
  article.created_from_trade_in === true && (article.stock_qty ?? 0) <= 0;

export type CatalogueRowAction = 'unarchive' | 'archive' | 'delete';

/** What the catalogue row offers: an article with a past can only be archived, never deleted. */
export function catalogueRowAction(article: { archived_at: string | null; tracks_units?: boolean; has_sales?: boolean; has_history?: boolean }): CatalogueRowAction {
  if (article.archived_at) return 'unarchive';
  return article.tracks_units || article.has_sales || article.has_history ? 'archive' : 'delete';
}
