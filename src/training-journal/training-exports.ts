import type { ArchiveExportRow } from '@tarvo/caisse-core';

/** The latest exports are asked again this often while one is being made. */
export const TRAINING_EXPORTS_REFRESH_MS = 3_000;

/** How long until the latest exports are asked again: while one is pending, else never. */
export const trainingExportsRefreshDelay = (rows: readonly Pick<ArchiveExportRow, 'status'>[]): number | false =>
  rows.some((row) => row.status === 'pending') ? TRAINING_EXPORTS_REFRESH_MS : false;
