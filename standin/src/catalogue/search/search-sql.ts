// Every filter and sort of the catalogue search as fixed SQL: values are always bound (lists as
// JSON through json_each), so nothing typed can change what a statement does.
import { barcodeForms, type ParsedQuery } from '@tarvo/caisse-core';
import type { SearchRequest, SearchSort } from './search-query.ts';

export interface SqlPart {
  sql: string;
  values: unknown[];
}

const LIVE_VARIANT = 'v.product_id = p.id AND v.archived_at IS NULL';
/** The counted stock of an article: its own, or the sum of its live variants; NULL when not counted. */
const COUNTED = `COALESCE(p.stock_qty, (SELECT SUM(v.stock_qty) FROM product_variants v WHERE ${LIVE_VARIANT}))`;
const HAS_BARCODE = `(COALESCE(p.barcode, '') <> '' OR EXISTS (SELECT 1 FROM product_variants v WHERE ${LIVE_VARIANT} AND COALESCE(v.barcode, '') <> ''))`;
const SOLD = "FROM stock_movements m WHERE m.product_id = p.id AND m.source = 'sale'";
const IN_LIST = 'IN (SELECT value FROM json_each(?))';

const STOCK_FILTERS: Record<NonNullable<SearchRequest['stock']>, string> = {
  in_stock: `${COUNTED} > 0`,
  out_of_stock: `${COUNTED} <= 0`,
  untracked: `${COUNTED} IS NULL`,
  below_reorder: `p.reorder_point IS NOT NULL AND ${COUNTED} <= p.reorder_point`,
};

const FLAG_COLUMNS = { engraving_required: 'p.engraving_required', needs_completion: 'p.needs_completion' } as const;

const FAVORITE = 'EXISTS (SELECT 1 FROM product_favorites f WHERE f.establishment_id = p.establishment_id AND f.product_id = p.id)';
const CATEGORY_RANK = `(SELECT o.key FROM json_each(?) o WHERE o.value = p.category_code)`;

/** Sorts as ORDER BY text; the one that ranks categories binds the shop's order. */
function sortOrder(sort: SearchSort, categoryOrder: readonly string[]): SqlPart {
  const nullsLast = (expression: string, direction: 'ASC' | 'DESC') => `${expression} IS NULL, ${expression} ${direction}`;
  const byCategory = (direction: 'ASC' | 'DESC'): SqlPart =>
    categoryOrder.length > 0
      ? { sql: `${nullsLast(CATEGORY_RANK, direction)}, ${nullsLast('p.category_code', direction)}`, values: [JSON.stringify(categoryOrder), JSON.stringify(categoryOrder)] }
      : { sql: nullsLast('p.category_code', direction), values: [] };
  const fixed: Record<Exclude<SearchSort, 'category_asc' | 'category_desc'>, string> = {
    name_asc: 'p.search_name ASC',
    name_desc: 'p.search_name DESC',
    price_asc: nullsLast('p.price_cents', 'ASC'),
    price_desc: nullsLast('p.price_cents', 'DESC'),
    stock_asc: nullsLast(COUNTED, 'ASC'),
    stock_desc: nullsLast(COUNTED, 'DESC'),
    vat_asc: nullsLast('p.vat_rate', 'ASC'),
    vat_desc: nullsLast('p.vat_rate', 'DESC'),
    status_asc: 'p.archived_at IS NOT NULL ASC',
    status_desc: 'p.archived_at IS NOT NULL DESC',
    recent: 'p.created_at DESC',
    best_sellers: `(SELECT COALESCE(-SUM(m.quantity_delta), 0) ${SOLD}) DESC`,
    last_sold: nullsLast(`(SELECT MAX(m.created_at) ${SOLD})`, 'DESC'),
    favorite_first: `${FAVORITE} DESC`,
    favorite_last: `${FAVORITE} ASC`,
    brand_asc: nullsLast('p.search_brand', 'ASC'),
    brand_desc: nullsLast('p.search_brand', 'DESC'),
  };
  if (sort === 'category_asc') return byCategory('ASC');
  if (sort === 'category_desc') return byCategory('DESC');
  return { sql: fixed[sort], values: [] };
}

/** Everything the request filters on, except the typed text. */
export function filterClause(establishmentId: string, request: SearchRequest): SqlPart {
  // System articles (the gift card) are sold through their own tiles, never found in the catalogue.
  const clauses = ['p.establishment_id = ?', 'p.is_system = 0', request.status === 'archived' ? 'p.archived_at IS NOT NULL' : 'p.archived_at IS NULL'];
  const values: unknown[] = [establishmentId];
  const add = (sql: string, ...bound: unknown[]) => {
    clauses.push(sql);
    values.push(...bound);
  };
  if (request.categoryCode !== null) add('p.category_code = ?', request.categoryCode);
  if (request.types.length > 0) add(`p.type ${IN_LIST}`, JSON.stringify(request.types));
  if (request.vatRates.length > 0) add(`p.vat_rate ${IN_LIST}`, JSON.stringify(request.vatRates));
  if (request.priceMinCents !== null) add('p.price_cents >= ?', request.priceMinCents);
  if (request.priceMaxCents !== null) add('p.price_cents <= ?', request.priceMaxCents);
  if (request.stock !== null) add(STOCK_FILTERS[request.stock]);
  if (request.flags.has_barcode !== undefined) add(request.flags.has_barcode ? HAS_BARCODE : `NOT ${HAS_BARCODE}`);
  if (request.flags.has_image !== undefined) add(request.flags.has_image ? 'p.image_file IS NOT NULL' : 'p.image_file IS NULL');
  for (const [flag, column] of Object.entries(FLAG_COLUMNS) as [keyof typeof FLAG_COLUMNS, string][]) {
    const wanted = request.flags[flag];
    if (wanted !== undefined) add(`${column} = ?`, wanted ? 1 : 0);
  }
  if (request.conditions.length > 0) add(`COALESCE(p.condition, 'new') ${IN_LIST}`, JSON.stringify(request.conditions));
  if (request.brand !== null) add('p.search_brand = search_fold(?)', request.brand);
  if (request.modelYear !== null) add('p.model_year = ?', request.modelYear);
  if (request.channel === 'sale') add('p.for_sale = 1');
  if (request.channel === 'rental') add('p.for_rental = 1');
  return { sql: clauses.join(' AND '), values };
}

const ARTICLE_TEXTS = ['p.search_name', 'p.search_brand', 'p.search_reference', 'p.search_barcode'];
const VARIANT_TEXTS = ['v.search_label', 'v.search_barcode'];
const contains = (columns: readonly string[]) => columns.map((column) => `instr(${column}, ?) > 0`).join(' OR ');
const WORD_CLAUSE = `(${contains(ARTICLE_TEXTS)} OR EXISTS (SELECT 1 FROM product_variants v WHERE ${LIVE_VARIANT} AND (${contains(VARIANT_TEXTS)})))`;
const WORD_PLACES = ARTICLE_TEXTS.length + VARIANT_TEXTS.length;

/** Every word in some field, or (for a typed code) a barcode equal to another printed form of it. */
export function textClause(query: ParsedQuery): SqlPart {
  const words = {
    sql: query.words.map(() => WORD_CLAUSE).join(' AND '),
    values: query.words.flatMap((word) => Array<string>(WORD_PLACES).fill(word)),
  };
  const otherForms = barcodeForms(query.folded).filter((form) => form !== query.folded);
  if (otherForms.length === 0) return words;
  return { sql: `((${words.sql}) OR ${barcodeEquals()})`, values: [...words.values, ...barcodeValues(otherForms)] };
}

const barcodeEquals = () =>
  `(p.search_barcode ${IN_LIST} OR EXISTS (SELECT 1 FROM product_variants v WHERE ${LIVE_VARIANT} AND v.search_barcode ${IN_LIST}))`;
const barcodeValues = (forms: readonly string[]) => [JSON.stringify(forms), JSON.stringify(forms)];

/** A code typed whole ranks first, then names starting with the first word, then the rest. */
export function tierOrder(query: ParsedQuery): SqlPart {
  if (query.words.length === 0) return { sql: '', values: [] };
  const first = query.words[0]!;
  return {
    sql: `CASE WHEN p.search_reference = ? OR ${barcodeEquals()} THEN 0 WHEN substr(p.search_name, 1, length(?)) = ? THEN 1 ELSE 2 END, `,
    values: [query.folded, ...barcodeValues(barcodeForms(query.folded)), first, first],
  };
}

export function orderClause(query: ParsedQuery, request: SearchRequest): SqlPart {
  const tiers = tierOrder(query);
  const sort = sortOrder(request.sort, request.categoryOrder);
  return { sql: `${tiers.sql}${sort.sql}, p.search_name ASC, p.id ASC`, values: [...tiers.values, ...sort.values] };
}
