import { ARCHIVE_EXPORTS_PAGE_SIZE, type ArchiveExportPage, type ArchiveExportRequest, type ArchiveExportRow } from '@tarvo/caisse-core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { archiveRefreshDelay, withNewArchive } from './archive-list.ts';

export const archiveExportsPath = (page: number) => `/archive/exports?${new URLSearchParams({ page: String(page), page_size: String(ARCHIVE_EXPORTS_PAGE_SIZE) })}`;

export const createArchiveExport = (period: ArchiveExportRequest) => callService<ArchiveExportRow>('/archive/export', { method: 'POST', body: period });

/** The signed address of a ready archive, fetched without the session token. */
export const archiveDownloadAddress = (id: string) => callService<{ url: string }>(`/archive/export/${encodeURIComponent(id)}/download`);

/** One page of the recent archives, asked again every few seconds while a young one is being made. */
export function useArchiveExports(page: number) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('archiveExports', token, page),
    enabled: token !== null,
    queryFn: () => callService<ArchiveExportPage>(archiveExportsPath(page)),
    placeholderData: (previous) => previous,
    refetchInterval: (query) => archiveRefreshDelay(query.state.data?.rows ?? [], new Date()),
  });
}

/** Puts a new archive first on page 1 and has every other page read again. */
export function useAdoptNewArchive() {
  const client = useQueryClient();
  const { token } = useSession();
  return useCallback(
    (row: ArchiveExportRow) => {
      const first = queryKey('archiveExports', token, 1);
      client.setQueryData<ArchiveExportPage>(first, (page) => page && withNewArchive(page, row));
      void client.invalidateQueries({ queryKey: queryKey('archiveExports', token), predicate: (query) => query.queryKey.at(-1) !== 1 });
    },
    [client, token],
  );
}
