import { useSyncExternalStore } from 'react';
import type { QueryClient } from '@tanstack/react-query';
import { keyFor } from '../../errors/code-table.ts';
import { sessionState } from '../../services/session.service.ts';
import { queryKey } from '../../services/query-keys.ts';
import { creditNoteOf, fetchInvoice, refreshAfterInvoice, replacementOf } from './billing.api.ts';
import { reissueInvoice, REISSUE_REFUSALS, type ReissueCalls, type ReissueStep } from './reissue.ts';

/** Where a sale's reissue stands: the step under way, or the text of the one that stopped it. */
export type ReissueRun = { step: ReissueStep; errorKey: null } | { step: null; errorKey: string };

// Runs are kept by sale outside any component: a reissue started by a payment correction's form
// goes on, and shows its step in the billing section, once the form has closed.
const runs = new Map<string, ReissueRun>();
const listeners = new Set<() => void>();
const publish = (saleId: string, run: ReissueRun | null) => {
  if (run) runs.set(saleId, run);
  else runs.delete(saleId);
  listeners.forEach((listener) => listener());
};

const serviceCalls = (client: QueryClient): ReissueCalls => ({
  read: (invoiceId) =>
client.fetchQuery({ queryKey: queryKey('invoices', sessionState().token, 'detail', invoiceId), queryFn: () => fetchInvoice(invoiceId), staleTime: 0 }),
  creditNote: creditNoteOf,
  replacement: replacementOf,
});

/**
 * Starts reissuing the sale's invoice; a second request while one runs is ignored. Whatever the
 * outcome, the lists, journal, histories and sale are refreshed: a stopped reissue may have left a
 * cancelled invoice that now offers its replacement.
 */
export async function startReissue(client: QueryClient, saleId: string, invoiceId: string, calls: ReissueCalls = serviceCalls(client)): Promise<void> {
  if (runs.get(saleId)?.step) return;
  try {
    await reissueInvoice(saleId, invoiceId, calls, (step) => publish(saleId, { step, errorKey: null }));
    publish(saleId, null);
  } catch (error) {
    publish(saleId, { step: null, errorKey: keyFor(REISSUE_REFUSALS, error) });
  } finally {
    await refreshAfterInvoice(client);
  }
}

export const clearReissueError = (saleId: string) => {
  if (runs.get(saleId)?.errorKey) publish(saleId, null);
};

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

export const useReissueRun = (saleId: string): ReissueRun | null => useSyncExternalStore(subscribe, () => runs.get(saleId) ?? null);
