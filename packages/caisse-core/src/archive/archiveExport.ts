import { z } from 'zod';
import { codedDay } from '../schemas/fields.ts';

/** The recent archives come 10 a page. */
export const ARCHIVE_EXPORTS_PAGE_SIZE = 10;

/** The days a signed archive covers: two real days, the first not after the last. */
export const archiveExportRequestSchema = z
  .strictObject({ period_start: codedDay('INVALID_PERIOD'), period_end: codedDay('INVALID_PERIOD') }, { error: 'INVALID_PERIOD' })
  .refine(({ period_start: start, period_end: end }) => start <= end, { error: 'INVALID_PERIOD' });
export type ArchiveExportRequest = z.infer<typeof archiveExportRequestSchema>;

export type ArchiveExportStatus = 'pending' | 'ready' | 'failed';

/** One archive: a manual one, or the one a monthly or yearly closure made of its period. */
export interface ArchiveExportRow {
  id: string;
  first_day: string;
  last_day: string;
  status: ArchiveExportStatus;
  created_at: string;
  closure: { period_type: 'monthly' | 'yearly'; closure_number: number } | null;
}

export interface ArchiveExportPage {
  rows: ArchiveExportRow[];
  total: number;
  page: number;
  page_size: number;
}

/** The name an archive's ZIP file is saved under. */
export const archiveFileName = (row: Pick<ArchiveExportRow, 'first_day' | 'last_day'>): string => `archive-${row.first_day}-${row.last_day}.zip`;
