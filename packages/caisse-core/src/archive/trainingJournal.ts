import type { ArchiveExportRow } from './archiveExport.ts';

/** A training journal: the chain a training twin of the shop keeps apart from the shop's own. */
export interface TrainingJournal {
  id: string;
  licence_number: string;
  created_at: string;
  /** When the twin stopped taking training sessions; null while it still does. */
  retired_at: string | null;
  entry_count: number;
  last_entry_at: string | null;
}

/** The name a training journal's archive is saved under. */
export const trainingArchiveFileName = (row: Pick<ArchiveExportRow, 'first_day' | 'last_day'>): string => `archive-entrainement-${row.first_day}-${row.last_day}.zip`;
