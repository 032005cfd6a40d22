import { useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { callService } from '../services/remote-call.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import type { StockDocumentRecord } from '@tarvo/caisse-core';
import type { CashSession, CashSettings, CurrentSession, ExpectedCash, OpeningReference, VarianceReason } from './cash.types.ts';
import { sessionLookupOf, type SessionLookup } from './session-model.ts';

const pathPart = (value: string) => encodeURIComponent(value);

/** This till's cash session: `unknown` when the lookup failed, which is not the same as none. */
export function useSessionLookup(): SessionLookup {
  const { token } = useSession();
  const query = useQuery({
    queryKey: queryKey('currentSession', token),
    enabled: token !== null,
    queryFn: () => callService<CurrentSession>('/sessions/current'),
  });
  return sessionLookupOf(query);
}

export function useCurrentSessionRefetch() {
  const { token } = useSession();
  const client = useQueryClient();
  return () => client.refetchQueries({ queryKey: queryKey('currentSession', token) });
}

export function useOpeningReference(enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('openingReference', token),
    enabled: enabled && token !== null,
    retry: false,
    queryFn: () => callService<OpeningReference>('/sessions/opening-reference'),
  });
}

export function useExpectedCash(sessionId: string | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('sessionExpectedCash', token, sessionId),
    enabled: sessionId !== null && token !== null,
    queryFn: () => callService<ExpectedCash>(`/sessions/${pathPart(sessionId!)}/expected-cash`),
  });
}

/** This till's last closed session, whose variance may still wait for its reason. */
export function useLastClosedSession(enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('lastClosedSession', token),
    enabled: enabled && token !== null,
    queryFn: () => callService<{ last_closed: CashSession | null }>('/sessions/last-closed'),
  });
}

export const openSession = (openingFloatCents: number) => callService<CashSession>('/sessions/open', { body: { opening_float_cents: openingFloatCents } });

/** Corrects the float an open drawer started with; the service seals it as a correction. */
export const correctOpeningFloat = (sessionId: string, openingFloatCents: number) =>
  callService<CashSession>(`/sessions/${pathPart(sessionId)}/opening-float`, { body: { opening_float_cents: openingFloatCents } });

export const closeSession = (body: { counted_cash_cents: number; forced: boolean; card_counted_cents: number | null }) =>
  callService<CashSession>('/sessions/close', { body });

export const saveVarianceReason = (sessionId: string, reason: VarianceReason, comment: string) =>
  callService<CashSession>(`/sessions/${pathPart(sessionId)}/variance-reason`, {
    body: { variance_reason: reason, ...(comment.trim() ? { variance_reason_comment: comment.trim() } : {}) },
  });

export function attachSessionDocument(sessionId: string, file: File) {
  const form = new FormData();
  form.append('file', file, file.name);
  return callService(`/stock-documents/cash-sessions/${pathPart(sessionId)}`, { body: form });
}

/** The documents that support a closed session's variance. */
export function useSessionDocuments(sessionId: string | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('sessionVarianceDocuments', token, sessionId),
    enabled: token !== null && sessionId !== null,
    queryFn: () => callService<StockDocumentRecord[]>(`/stock-documents/cash-sessions/${pathPart(sessionId!)}`),
  });
}

/** After any session call: the current session, the journal, the cash movements and the last closing, together. */
export function refreshAfterSessionChange(client: QueryClient): Promise<unknown> {
  return Promise.all([
    client.invalidateQueries({ queryKey: ['session'] }),
    client.invalidateQueries({ queryKey: ['journal'] }),
    client.invalidateQueries({ queryKey: ['open-drawers'] }),
  ]);
}

// Under the shop's own record, so a change made on another till reaches this one through the change stream.
const cashSettingsKey = (token: string | null) => queryKey('establishment', token, 'cash-settings');

export function useCashSettings() {
  const { token } = useSession();
  return useQuery({ queryKey: cashSettingsKey(token), enabled: token !== null, queryFn: () => callService<CashSettings>('/establishments/me/cash') });
}

export function useSaveCashSettings() {
  const { token } = useSession();
  const client = useQueryClient();
  return async (change: Partial<CashSettings>) => {
    const saved = await callService<CashSettings>('/establishments/me/cash', { method: 'PUT', body: change });
    client.setQueryData(cashSettingsKey(token), saved);
    await client.invalidateQueries({ queryKey: ['session'] });
    return saved;
  };
}

/** A sealed sale entry of the journal, with the payments its payload carries. */
export interface JournalSaleEntry {
  id: string;
  entry_type: string;
  occurred_at: string;
  sale_receipt_number: string | null;
  payload: { payments?: { method: string; amount_cents: number }[] };
}

// Card payments of the session, to compare with the terminal's own total at closing: the journal
// from the opening to a minute past now, so a sale sealed as the count starts is not missed.
export function useSessionCardEntries(session: Pick<CashSession, 'id' | 'opened_at'>, terminalId: string | null, enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('journalSessionCardTickets', token, session.id),
    enabled: enabled && terminalId !== null && token !== null,
    retry: false,
    queryFn: () => {
      const to = new Date(Date.now() + 60_000).toISOString();
      const query = new URLSearchParams({ from: session.opened_at, to, terminal_id: terminalId!, limit: '5000' });
      return callService<JournalSaleEntry[]>(`/journal?${query}`);
    },
  });
}
