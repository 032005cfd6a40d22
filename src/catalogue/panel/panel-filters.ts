// The till panel's filters, sort and kind as stored on this till. A stored value is never
// trusted: each malformed field falls back to its default, an unreadable text to all defaults.
import { readStored, readStoredJson, writeStored } from '../../services/web-storage.ts';

export type PanelCondition = 'all' | 'new' | 'not_new' | 'used' | 'refurbished';
export type PanelTracking = 'all' | 'units' | 'counter';

export interface PanelFilters {
  condition: PanelCondition;
  brand: string;
  modelYear: number | null;
  inStockOnly: boolean;
  tracking: PanelTracking;
  size: string;
  minCents: number | null;
  maxCents: number | null;
  promotedOnly: boolean;
  engravingOnly: boolean;
}

export const DEFAULT_PANEL_FILTERS: PanelFilters = {
  condition: 'all', brand: '', modelYear: null, inStockOnly: false, tracking: 'all', size: '',
  minCents: null, maxCents: null, promotedOnly: false, engravingOnly: false,
};

export const PANEL_SORTS = ['name_asc', 'name_desc', 'price_asc', 'price_desc', 'stock_asc', 'recent', 'best_sellers', 'last_sold'] as const;
export type PanelSort = (typeof PANEL_SORTS)[number];
export type PanelKind = 'all' | 'goods' | 'services';

const FILTERS_KEY = 'caisse.catalogue_filters';
const SORT_KEY = 'caisse.catalogue_sort';
const KIND_KEY = 'caisse.catalogue_kind';

const oneOf = <T extends string>(allowed: readonly T[], value: unknown, fallback: T): T =>
  allowed.includes(value as T) ? (value as T) : fallback;
const flag = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);
const amount = (value: unknown) => (typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 ? value : null);
const year = (value: unknown) => (typeof value === 'number' && Number.isInteger(value) ? value : null);
const label = (value: unknown) => (typeof value === 'string' ? value : '');

/** Reads a stored value whatever it holds; a minimum above the maximum drops both. */
export function parsePanelFilters(stored: unknown): PanelFilters {
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return { ...DEFAULT_PANEL_FILTERS };
  const value = stored as Record<string, unknown>;
  const minCents = amount(value.minCents);
  const maxCents = amount(value.maxCents);
  const crossed = minCents !== null && maxCents !== null && minCents > maxCents;
  return {
    condition: oneOf(['all', 'new', 'not_new', 'used', 'refurbished'], value.condition, 'all'),
    brand: label(value.brand),
    modelYear: year(value.modelYear),
    inStockOnly: flag(value.inStockOnly, false),
    tracking: oneOf(['all', 'units', 'counter'], value.tracking, 'all'),
    size: label(value.size),
    minCents: crossed ? null : minCents,
    maxCents: crossed ? null : maxCents,
    promotedOnly: flag(value.promotedOnly, false),
    engravingOnly: flag(value.engravingOnly, false),
  };
}

/** How many filters differ from their default; a price range counts once. */
export function activeFilterCount(filters: PanelFilters): number {
  const { minCents, maxCents, ...others } = filters;
  const changed = (Object.keys(others) as (keyof typeof others)[]).filter((key) => others[key] !== DEFAULT_PANEL_FILTERS[key]).length;
  return changed + (minCents !== null || maxCents !== null ? 1 : 0);
}

export const readPanelFilters = () => parsePanelFilters(readStoredJson('local', FILTERS_KEY));
export const storePanelFilters = (filters: PanelFilters) => writeStored('local', FILTERS_KEY, JSON.stringify(filters));
export const readPanelSort = (): PanelSort => oneOf(PANEL_SORTS, readStored('local', SORT_KEY), 'name_asc');
export const storePanelSort = (sort: PanelSort) => writeStored('local', SORT_KEY, sort);
export const readPanelKind = (): PanelKind => oneOf(['all', 'goods', 'services'], readStored('session', KIND_KEY), 'all');
export const storePanelKind = (kind: PanelKind) => writeStored('session', KIND_KEY, kind);
