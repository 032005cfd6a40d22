import { useQuery } from '@tanstack/react-query';
import type { ProductRecord } from '@tarvo/caisse-core';
import { callService } from '../services/remote-call.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';

/** An id or code inside a URL path: always encoded, so `/`, `?` or `#` cannot change the call. */
export const pathPart = (value: string) => encodeURIComponent(value);

export const fetchCatalogue = () => callService<ProductRecord[]>('/products');
export const fetchProduct = (id: string) => callService<ProductRecord>(`/products/${pathPart(id)}`);

/** The whole catalogue of the shop, as the till's cache holds it. */
export function useCatalogue() {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('products', token), enabled: token !== null, queryFn: fetchCatalogue });
}

export function useProduct(id: string | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('productDetail', token, id),
    enabled: token !== null && id !== null,
    queryFn: () => fetchProduct(id!),
  });
}
