// The catalogue screen's search: paged in SQL on the folded columns; when the words find nothing
// and one is long enough, the shared core's fuzzy filter runs over the shop's candidates.
import { CATALOGUE_FIELDS, compileExpr, parseQuery, planSearch, type MatchMode, type ParsedQuery, type ProductRecord, type SearchDocument } from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';
import { readProducts } from '../products/store.ts';
import type { SearchRequest } from './search-query.ts';
import { filterClause, orderClause, textClause, type SqlPart } from './search-sql.ts';

export interface SearchReply {
  rows: ProductRecord[];
  total: number;
  category_codes: string[];
  needs_completion_count: number;
  match_mode: MatchMode;
}

interface CandidateRow {
  id: string;
  search_name: string | null;
  search_brand: string | null;
  search_reference: string | null;
  search_barcode: string | null;
}

const present = (text: string | null) => (text === null || text === '' ? [] : [text]);

/** Ids of the filtered articles that the fuzzy filter lets through, in no particular order. */
function fuzzyMatches(db: Db, filters: SqlPart, query: ParsedQuery): string[] {
  const fuzzyFilter = planSearch(query, CATALOGUE_FIELDS).fuzzyFilter;
  if (fuzzyFilter === null) return [];
  const passes = compileExpr(fuzzyFilter);
  const articles = db
    .prepare(`SELECT p.id, p.search_name, p.search_brand, p.search_reference, p.search_barcode FROM products p WHERE ${filters.sql}`)
    .all(...filters.values) as CandidateRow[];
  const variants = db
    .prepare(
      `SELECT v.product_id, v.search_label, v.search_barcode FROM product_variants v JOIN products p ON p.id = v.product_id
       WHERE v.archived_at IS NULL AND ${filters.sql}`,
    )
    .all(...filters.values) as { product_id: string; search_label: string | null; search_barcode: string | null }[];
  const documents = new Map<string, { [field: string]: string[] }>(
    articles.map((row) => [
      row.id,
      { name: present(row.search_name), brand: present(row.search_brand), reference: present(row.search_reference), barcode: present(row.search_barcode), variantLabel: [], variantBarcode: [] },
    ]),
  );
  for (const variant of variants) {
    const document = documents.get(variant.product_id)!;
    document.variantLabel!.push(...present(variant.search_label));
    document.variantBarcode!.push(...present(variant.search_barcode));
  }
  return [...documents].filter(([, document]) => passes(document as SearchDocument)).map(([id]) => id);
}

export function searchCatalogue(db: Db, establishmentId: string, request: SearchRequest): SearchReply {
  const query = parseQuery(request.q);
  const filters = filterClause(establishmentId, request);
  let text: SqlPart | null = query.words.length > 0 ? textClause(query) : null;
  let mode: MatchMode = 'exact';
  const where = () => (text ? { sql: `${filters.sql} AND ${text.sql}`, values: [...filters.values, ...text.values] } : filters);

  let { total } = db.prepare(`SELECT count(*) AS total FROM products p WHERE ${where().sql}`).get(...where().values) as { total: number };
  if (total === 0 && text !== null) {
    const fuzzy = fuzzyMatches(db, filters, query);
    if (fuzzy.length > 0) {
      text = { sql: 'p.id IN (SELECT value FROM json_each(?))', values: [JSON.stringify(fuzzy)] };
      mode = 'fuzzy';
      total = fuzzy.length;
    }
  }

  const order = orderClause(query, request);
  const ids = (
    db
      .prepare(`SELECT p.id FROM products p WHERE ${where().sql} ORDER BY ${order.sql} LIMIT ? OFFSET ?`)
      .all(...where().values, ...order.values, request.limit, request.offset) as { id: string }[]
  ).map((row) => row.id);

  const status = request.status === 'archived' ? 'archived_at IS NOT NULL' : 'archived_at IS NULL';
  const categories = db
    .prepare(`SELECT DISTINCT category_code FROM products WHERE establishment_id = ? AND ${status} AND category_code IS NOT NULL ORDER BY category_code`)
    .all(establishmentId) as { category_code: string }[];
  const { pending } = db
    .prepare('SELECT count(*) AS pending FROM products WHERE establishment_id = ? AND archived_at IS NULL AND needs_completion = 1')
    .get(establishmentId) as { pending: number };

  const byId = new Map(readProducts(db, establishmentId, { ids }).map((record) => [record.id, record]));
  return {
    rows: ids.map((id) => byId.get(id)!),
    total,
    category_codes: categories.map((row) => row.category_code),
    needs_completion_count: pending,
    match_mode: mode,
  };
}
