/** An article as `GET /products` lists it, with the fields that decide whether a scan sells it. */
export interface ListedArticle {
  readonly id: string;
  readonly name: string;
  readonly barcode: string | null;
  readonly type: string;
  readonly stock_qty: number | null;
  readonly price_cents: number | null;
  readonly variants: readonly unknown[];
}

/** Articles one scan puts on the ticket as they are: counted, in stock, priced, without sizes. */
export const scannableArticles = <A extends ListedArticle>(listed: readonly A[]): A[] =>
  listed.filter((article) => article.type === 'consumable' && article.barcode && (article.stock_qty ?? 0) > 0 && article.price_cents && article.variants.length === 0);
