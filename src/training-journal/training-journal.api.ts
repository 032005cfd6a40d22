import { useQuery, useQueryClient } from '@tanstack/react-query';
import { ARCHIVE_EXPORTS_PAGE_SIZE, type ArchiveExportPage, type ArchiveExportRequest, type ArchiveExportRow, type JournalEntry, type TrainingJournal, type VerifyResult } from '@tarvo/caisse-core';
import { useCallback } from 'react';
import { pathPart } from '../catalogue/products.api.ts';
import { TRUNCATION_LIMIT } from '../journal/journal-rows.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { withNewArchive } from '../archive/archive-list.ts';
import { trainingExportsRefreshDelay } from './training-exports.ts';

const twinPath = (id: string) => `/archive/training/${pathPart(id)}`;

/** The shop's training journals; only asked for when `enabled` (owners outside training). */
export function useTrainingJournals(enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('trainingTwins', token),
    enabled: enabled && token !== null,
    queryFn: () => callService<TrainingJournal[]>('/archive/training'),
  });
}

/** A twin's own entries up to now, newest first, as the journal lists the shop's. */
export function useTrainingEntries(id: string) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('trainingJournal', token, id),
    enabled: token !== null,
    queryFn: () =>
      callService<JournalEntry[]>(`${twinPath(id)}/journal?${new URLSearchParams({ from: '2000-01-01T00:00:00.000Z', to: new Date().toISOString(), limit: String(TRUNCATION_LIMIT) })}`),
  });
}

/** The verification of a twin's whole chain, up to now. */
export const verifyTrainingJournal = (id: string) => callService<VerifyResult>(`${twinPath(id)}/verify`, { body: {} });

export const createTrainingExport = (id: string, period: ArchiveExportRequest) => callService<ArchiveExportRow>(`${twinPath(id)}/export`, { method: 'POST', body: period });

/** The signed address of a ready export, fetched without the session token. */
export const trainingExportAddress = (id: string, exportId: string) => callService<{ url: string }>(`${twinPath(id)}/export/${pathPart(exportId)}/download`);

/** The twin's latest exports, asked again every few seconds while one is being made. */
export function useTrainingExports(id: string, enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('trainingExports', token, id),
    enabled: enabled && token !== null,
    queryFn: () => callService<ArchiveExportPage>(`${twinPath(id)}/exports?${new URLSearchParams({ page: '1', page_size: String(ARCHIVE_EXPORTS_PAGE_SIZE) })}`),
    refetchInterval: (query) => trainingExportsRefreshDelay(query.state.data?.rows ?? []),
  });
}

/** Puts a new export first among the latest ones. */
export function useAdoptTrainingExport(id: string) {
  const client = useQueryClient();
  const { token } = useSession();
  return useCallback(
    (row: ArchiveExportRow) => client.setQueryData<ArchiveExportPage>(queryKey('trainingExports', token, id), (page) => page && withNewArchive(page, row)),
    [client, token, id],
  );
}
