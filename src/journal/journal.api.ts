import { useQuery } from '@tanstack/react-query';
import type { JournalEntry } from '@tarvo/caisse-core';
import { pathPart } from '../catalogue/products.api.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { exportedFile } from '../stock/stock.api.ts';
import { TRUNCATION_LIMIT } from './journal-rows.ts';
import type { JournalFilterState } from './journal-query.ts';

export interface JournalPeriod {
  from: string;
  to: string;
}

/** The period's entries, newest first; the previous period's stay shown while a new one loads. */
export function useJournalEntries(period: JournalPeriod) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('journalEntries', token, period),
    enabled: token !== null,
    queryFn: () => callService<JournalEntry[]>(`/journal?${new URLSearchParams({ ...period, limit: String(TRUNCATION_LIMIT) })}`),
    placeholderData: (previous) => previous,
  });
}

/** What a link names when it is not in the loaded period: the entry, or the sale with its shop and day. */
export interface LinkedSale {
  id: string;
  establishment_id: string;
  occurred_at: string;
  receipt_number: string | null;
}

export function useLinkedEntry(entryId: string | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('journalEntry', token, entryId),
    enabled: token !== null && entryId !== null,
    queryFn: () => callService<JournalEntry>(`/journal/${pathPart(entryId!)}`),
    staleTime: Infinity,
    retry: false,
  });
}

export function useLinkedSale(saleId: string | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('saleDetail', token, saleId),
    enabled: token !== null && saleId !== null,
    queryFn: () => callService<LinkedSale>(`/sales/${pathPart(saleId!)}`),
    staleTime: Infinity,
    retry: false,
  });
}

/** The export's query: the period and the filters in use. */
export function exportSearch(period: JournalPeriod, filters: JournalFilterState): URLSearchParams {
  const query = new URLSearchParams(period as unknown as Record<string, string>);
  if (filters.registerId) query.set('terminal_id', filters.registerId);
  if (filters.operatorId) query.set('operator_id', filters.operatorId);
  if (filters.kinds.size > 0) query.set('kinds', [...filters.kinds].join(','));
  if (filters.methods.size > 0) query.set('methods', [...filters.methods].join(','));
  if (filters.channel !== 'all') query.set('channel', filters.channel);
  return query;
}

export const journalCsv = (period: JournalPeriod, filters: JournalFilterState) => exportedFile(`/journal/export.csv?${exportSearch(period, filters)}`, 'journal.csv');
