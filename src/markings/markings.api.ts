import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import type { DeclaredMarkingRow, MarkingItem, MarkingRow } from '@tarvo/caisse-core';
import { plainDownload, signedFileError } from '../services/api.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';

export interface MarkingPage<Row> {
  rows: Row[];
  has_more: boolean;
}

export interface DeclarationScope {
  scope: MarkingItem[] | { pending_before: string };
  declared_on: string;
  note: string | null;
}

/** How many declarations the "Déclarées" tab shows. */
export const DECLARED_SHOWN = 100;

export function useMarkingsToDeclare() {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('markingsToDeclareList', token),
    enabled: token !== null,
    queryFn: () => callService<MarkingPage<MarkingRow>>('/engraving/to-declare?limit=500'),
  });
}

export function useMarkingsCount() {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('markingsToDeclareCount', token), enabled: token !== null, queryFn: () => callService<{ count: number }>('/engraving/to-declare/count') });
}

export function useDeclaredMarkings() {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('markingsDeclared', token),
    enabled: token !== null,
    queryFn: () => callService<MarkingPage<DeclaredMarkingRow>>(`/engraving/declared?limit=${DECLARED_SHOWN}`),
  });
}

/** Reloads what is to declare, its count and what was declared. */
export function useRefreshMarkings() {
  const client = useQueryClient();
  const { token } = useSession();
  return useCallback(
    () => Promise.all((['markingsToDeclareList', 'markingsToDeclareCount', 'markingsDeclared'] as const).map((name) => client.invalidateQueries({ queryKey: queryKey(name, token) }))),
    [client, token],
  );
}

export const declareMarkings = (body: DeclarationScope) => callService<{ declared: number; skipped: number }>('/engraving/declarations', { method: 'POST', body });

/** The file behind a signed address, fetched without the session token. */
async function signedFile(url: string): Promise<Blob> {
  const response = await plainDownload(url);
  if (!response.ok) throw signedFileError(response);
  return response.blob();
}

export const selectionFile = (items: readonly MarkingItem[]) =>
  callService<{ url: string }>('/engraving/to-declare/export', { method: 'POST', body: { items } }).then((answer) => signedFile(answer.url));

export const periodFile = (from: Date, to: Date) =>
  callService<{ url: string }>(`/engraving/export?${new URLSearchParams({ from: from.toISOString(), to: to.toISOString() })}`).then((answer) => signedFile(answer.url));
