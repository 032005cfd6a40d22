// The choices of the stored-values list's shop, customer and batch filters: the user's shops, the
// shop's printed batches, and the customers the listed cards are reserved to, by name.
import { useQueries, useQuery } from '@tanstack/react-query';
import { useRef } from 'react';
import { useMyShops } from '../auth/ShopSwitchDialog';
import { pathPart } from '../catalogue/products.api.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import type { StoredValueControls } from './stored-value-query.ts';
import { listBatches } from './stored-values.api.ts';

export interface Option {
  value: string;
  label: string;
}

interface CustomerName {
  first_name?: string;
  last_name?: string;
  company_name?: string;
}

/** How a customer reads in the filter: the person's name, else the company's. */
export const customerLabel = (customer: CustomerName): string | null =>
  [customer.first_name, customer.last_name].filter(Boolean).join(' ') || customer.company_name || null;

/** The options sorted by label, with the chosen value kept (under the fallback) when nothing else names it. */
export function withChosen(options: readonly Option[], chosen: string, fallback: string, language: string): Option[] {
  const collator = new Intl.Collator(language);
  const sorted = [...options].sort((a, b) => collator.compare(a.label, b.label));
  return !chosen || sorted.some((option) => option.value === chosen) ? sorted : [...sorted, { value: chosen, label: fallback }];
}

export function useFilterChoices(rows: readonly { customer_id: string | null }[], controls: StoredValueControls, language: string) {
  const { token } = useSession();
  const shops = useMyShops();
  const batches = useQuery({ queryKey: queryKey('storedValueBatches', token), enabled: token !== null, queryFn: listBatches });
  // Customers seen on earlier pages or filters stay offered once the list narrows.
  const seen = useRef(new Set<string>()).current;
  for (const row of rows) if (row.customer_id) seen.add(row.customer_id);
  if (controls.customer) seen.add(controls.customer);
  const ids = [...seen];
  const names = useQueries({
    queries: ids.map((id) => ({
      queryKey: queryKey('customer', token, id),
      enabled: token !== null,
      queryFn: () => callService<CustomerName>(`/customers/${pathPart(id)}`),
      retry: false,
      staleTime: Infinity,
    })),
  });
  return {
    shops: withChosen((shops.data ?? []).map((shop) => ({ value: shop.id, label: shop.name })), controls.shop, controls.shop, language),
    batches: withChosen((batches.data ?? []).map((batch) => ({ value: batch.id, label: batch.label })), controls.batch, controls.batch, language),
    /** A customer whose name cannot be read (no right to read customers, or erased) shows the fallback. */
    customers: (fallback: string) =>
      withChosen(ids.map((id, index) => ({ value: id, label: (names[index]?.data && customerLabel(names[index].data)) || fallback })), '', fallback, language),
  };
}
