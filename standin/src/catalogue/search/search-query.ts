// The catalogue search's query string, read strictly: a bad value is refused with a code naming
// the parameter, never guessed at, so a screen bug shows at once.
import { ApiError } from '../../http/errors.ts';

export const SEARCH_SORTS = [
  'name_asc', 'name_desc', 'category_asc', 'category_desc', 'price_asc', 'price_desc', 'stock_asc', 'stock_desc',
  'vat_asc', 'vat_desc', 'status_asc', 'status_desc', 'recent', 'best_sellers', 'last_sold', 'favorite_first',
  'favorite_last', 'brand_asc', 'brand_desc',
] as const;
export type SearchSort = (typeof SEARCH_SORTS)[number];

const TYPES = ['consumable', 'service', 'pack'] as const;
const STOCK_FILTERS = ['in_stock', 'out_of_stock', 'untracked', 'below_reorder'] as const;
const CONDITIONS = ['new', 'used', 'refurbished'] as const;
const BOOLEANS = ['has_barcode', 'has_image', 'engraving_required', 'needs_completion', 'hide_spent_trade_in'] as const;

export interface SearchRequest {
  limit: number;
  offset: number;
  q: string;
  status: 'active' | 'archived';
  categoryCode: string | null;
  types: (typeof TYPES)[number][];
  vatRates: number[];
  priceMinCents: number | null;
  priceMaxCents: number | null;
  stock: (typeof STOCK_FILTERS)[number] | null;
  flags: Partial<Record<(typeof BOOLEANS)[number], boolean>>;
  conditions: (typeof CONDITIONS)[number][];
  brand: string | null;
  modelYear: number | null;
  channel: 'sale' | 'rental' | null;
  sort: SearchSort;
  categoryOrder: string[];
}

const refuse = (parameter: string) => new ApiError(400, `INVALID_${parameter.toUpperCase()}`);

function text(query: URLSearchParams, name: string, max: number): string | null {
  const value = query.get(name);
  if (value === null || value === '') return null;
  if (value.length > max) throw refuse(name);
  return value;
}

function integer(query: URLSearchParams, name: string, min: number, max: number): number | null {
  const value = text(query, name, 20);
  if (value === null) return null;
  const number = Number(value);
  if (!/^-?\d+$/.test(value) || !Number.isSafeInteger(number) || number < min || number > max) throw refuse(name);
  return number;
}

function oneOf<T extends string>(query: URLSearchParams, name: string, allowed: readonly T[]): T | null {
  const value = text(query, name, 40);
  if (value === null) return null;
  if (!allowed.includes(value as T)) throw refuse(name);
  return value as T;
}

function listOf<T>(query: URLSearchParams, name: string, read: (item: string) => T | null): T[] {
  const value = text(query, name, 4000);
  if (value === null) return [];
  return value.split(',').map((item) => {
    const parsed = read(item.trim());
    if (parsed === null) throw refuse(name);
    return parsed;
  });
}

const among = <T extends string>(allowed: readonly T[]) => (item: string) => (allowed.includes(item as T) ? (item as T) : null);

export function readSearchRequest(query: URLSearchParams): SearchRequest {
  const flags: SearchRequest['flags'] = {};
  for (const name of BOOLEANS) {
    const value = oneOf(query, name, ['true', 'false']);
    if (value !== null) flags[name] = value === 'true';
  }
  return {
    limit: integer(query, 'limit', 1, 200) ?? 50,
    offset: integer(query, 'offset', 0, Number.MAX_SAFE_INTEGER) ?? 0,
    q: (text(query, 'q', 500) ?? '').trim(),
    status: oneOf(query, 'status', ['active', 'archived']) ?? 'active',
    categoryCode: text(query, 'category_code', 100),
    types: listOf(query, 'type', among(TYPES)),
    vatRates: listOf(query, 'vat_rate', (item) => {
      const rate = Number(item);
      return item !== '' && Number.isFinite(rate) && rate >= 0 && rate <= 100 ? rate : null;
    }),
    priceMinCents: integer(query, 'price_min_cents', 0, Number.MAX_SAFE_INTEGER),
    priceMaxCents: integer(query, 'price_max_cents', 0, Number.MAX_SAFE_INTEGER),
    stock: oneOf(query, 'stock', STOCK_FILTERS),
    flags,
    conditions: listOf(query, 'condition', among(CONDITIONS)),
    brand: text(query, 'brand', 200),
    modelYear: integer(query, 'model_year', 1900, 2100),
    channel: oneOf(query, 'channel', ['sale', 'rental']),
    sort: oneOf(query, 'sort', SEARCH_SORTS) ?? 'name_asc',
    categoryOrder: listOf(query, 'category_order', (item) => (item !== '' && item.length <= 100 ? item : null)),
  };
}
