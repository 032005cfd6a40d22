import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { pushToast } from '../components';
import { deliverDocument, type SavedDocument, type SaveOutcome } from './document.service';

const OUTCOME_TEXT: Readonly<Record<SaveOutcome, string>> = {
  downloaded: 'common.download_done',
  opened: 'common.download_opened',
  revealed: 'common.download_saved',
  saved_downloads: 'common.download_saved',
};

/** The key of the text that tells where a saved file went; it takes `filename`. */
export const downloadNoticeKey = (outcome: SaveOutcome): string => OUTCOME_TEXT[outcome];

/** The download notice: a toast that says where the file went. */
export function announceDownload(translate: (key: string, values: { filename: string }) => string, saved: SavedDocument): void {
  pushToast({ message: translate(downloadNoticeKey(saved.outcome), { filename: saved.fileName }), testId: 'download-toast' });
}

/** A file, or nothing when there is nothing to hand out. */
export type FetchFile = () => Promise<Blob | null | undefined>;

/**
 * Fetches a file, saves it and tells the operator where it went. Answers whether a file was
 * delivered; a failing fetch or save goes to `onError` so the caller can word its own text.
 */
export function useDownloadNotice() {
  const { t } = useTranslation();
  const download = useCallback(
    async (fetchFile: FetchFile, name: string | (() => string), onError?: (error: unknown) => void): Promise<boolean> => {
      try {
        const file = await fetchFile();
        if (!file) return false;
        announceDownload(t, await deliverDocument(file, typeof name === 'function' ? name() : name));
        return true;
      } catch (error) {
        onError?.(error);
        return false;
      }
    },
    [t],
  );
  return { download };
}
