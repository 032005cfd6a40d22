import { useQuery } from '@tanstack/react-query';
import { frequentBricks, type ClassificationNode, type Trade } from '@tarvo/caisse-core';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { queryKey, type QueryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { useCatalogue } from '../products.api.ts';

/** A shop shelf (GET `/categories`). */
export interface ShopCategory {
  code: string;
  group_code: string;
  kind: 'goods' | 'service';
  label: string;
}

// The tree changes with the shop's trades only; a catalogue change refreshes it through its family.
const TREE_STALE_MS = 10 * 60_000;

const twoLetters = (language: string) => language.slice(0, 2).toLowerCase();

export const fetchClassificationTree = (locale: string) =>
  callService<ClassificationNode[]>(`/categories/gpc?locale=${encodeURIComponent(twoLetters(locale))}`);
export const fetchShopCategories = (locale: string) =>
  callService<ShopCategory[]>(`/categories?locale=${encodeURIComponent(twoLetters(locale))}`);
export const fetchTrades = () => callService<{ trades: Trade[] }>('/establishments/me/trades');
export const saveTrades = (trades: readonly Trade[]) =>
  callService<{ trades: Trade[] }>('/establishments/me/trades', { method: 'PUT', body: { trades } });

export const classificationTreeKey = (token: string | null, locale: string) => queryKey('categories', token, 'gpc', twoLetters(locale));
export const shopCategoriesKey = (token: string | null, locale: string) => queryKey('categories', token, 'shelves', twoLetters(locale));
export const tradesKey = (token: string | null) => queryKey('establishmentTrades', token);

/** A query of shop data written in the interface's language. */
function useInLanguage<T>(key: (token: string | null, locale: string) => QueryKey, fetch: (locale: string) => Promise<T>, staleTime?: number) {
  const { token } = useSession();
  const { i18n } = useTranslation();
  return useQuery({ queryKey: key(token, i18n.language), enabled: token !== null, staleTime, queryFn: () => fetch(i18n.language) });
}

/** The classification tree in the interface's language, as a flat list. */
export const useClassificationTree = () => useInLanguage(classificationTreeKey, fetchClassificationTree, TREE_STALE_MS);

export const useShopCategories = () => useInLanguage(shopCategoriesKey, fetchShopCategories);

export function useTrades() {
  const { token } = useSession();
  return useQuery({ queryKey: tradesKey(token), enabled: token !== null, queryFn: fetchTrades });
}

/** The bricks the catalogue's articles use most, for the picker's first page. */
export function useFrequentBricks(): number[] {
  const catalogue = useCatalogue();
  return useMemo(() => frequentBricks(catalogue.data ?? []), [catalogue.data]);
}
