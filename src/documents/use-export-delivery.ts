import { useCallback, useRef, useState } from 'react';
import { codeMatches } from '../errors/code-table';
import { useDownloadNotice } from './use-download-notice';

export const EXPORT_FAILED = 'CSV_EXPORT_FAILED';
export const EXPORT_EMPTY = 'CSV_EXPORT_EMPTY';
export const EXPORT_TOO_LARGE = 'EXPORT_TOO_LARGE';

/** How an export's failure is worded. */
export type ExportProblem = 'too_large' | 'empty' | 'failed';

export function exportProblemOf(message: string): ExportProblem {
  if (codeMatches(message, EXPORT_TOO_LARGE, 'contains')) return 'too_large';
  if (codeMatches(message, EXPORT_EMPTY, 'exact')) return 'empty';
  return 'failed';
}

/** Larger files always hold rows: only a small file is read to look for them. */
const EMPTY_CHECK_LIMIT = 4096;

/** A CSV holding its header only: a small file with no line break, or nothing after the first. */
export async function isHeaderOnly(file: Blob): Promise<boolean> {
  if (file.size > EMPTY_CHECK_LIMIT) return false;
  const text = await file.text();
  const lineBreak = text.indexOf('\n');
  return lineBreak < 0 || lineBreak === text.length - 1;
}

export interface ExportFile {
  file: Blob;
  name: string;
}

/**
 * Delivers one export at a time (a second request while one runs is ignored) and keeps the
 * failure's message, or the default code, for the screen to word.
 */
export function useExportDelivery() {
  const { download } = useDownloadNotice();
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const deliver = useCallback(
    async (fetchExport: () => Promise<ExportFile>, options: { rejectEmpty?: boolean } = {}): Promise<boolean> => {
      if (running.current) return false;
      running.current = true;
      setBusy(true);
      setError(null);
      let name = '';
      let failure: string | null = null;
      try {
        const delivered = await download(
          async () => {
            const exported = await fetchExport();
            if (options.rejectEmpty && (await isHeaderOnly(exported.file))) throw new Error(EXPORT_EMPTY);
            name = exported.name;
            return exported.file;
          },
          () => name,
          (thrown) => {
            failure = thrown instanceof Error && thrown.message !== '' ? thrown.message : null;
          },
        );
        if (!delivered) setError(failure ?? EXPORT_FAILED);
        return delivered;
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [download],
  );
  const clearError = useCallback(() => setError(null), []);
  return { deliver, busy, error, clearError };
}
