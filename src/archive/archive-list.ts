import { ARCHIVE_EXPORTS_PAGE_SIZE, type ArchiveExportPage, type ArchiveExportRow } from '@tarvo/caisse-core';

/** The list is asked again this often while an archive is being made. */
export const ARCHIVE_REFRESH_MS = 3_000;
/** An archive still pending after this long is no longer waited for: the list stops asking. */
export const ARCHIVE_PENDING_WAIT_MS = 5 * 60_000;

/** Page 1 with the new archive first: still 10 rows, one more in all. */
export const withNewArchive = (page: ArchiveExportPage, row: ArchiveExportRow): ArchiveExportPage => ({
  ...page,
  rows: [row, ...page.rows.filter((kept) => kept.id !== row.id)].slice(0, ARCHIVE_EXPORTS_PAGE_SIZE),
  total: page.total + 1,
});

/** How long until the list is asked again: while some archive is pending and younger than five minutes, else never. */
export function archiveRefreshDelay(rows: readonly ArchiveExportRow[], now: Date): number | false {
  const waited = rows.some((row) => row.status === 'pending' && now.getTime() - Date.parse(row.created_at) < ARCHIVE_PENDING_WAIT_MS);
  return waited ? ARCHIVE_REFRESH_MS : false;
}
