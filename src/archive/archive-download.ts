import type { TFunction } from 'i18next';
import { pushToast } from '../components';
import { downloadFromUrl } from '../documents/document.service.ts';
import { downloadNoticeKey } from '../documents/use-download-notice.ts';

/** Saves a ready archive from its signed address under `name`, with the download's toast, or the given failure text. */
export async function downloadArchive(address: () => Promise<{ url: string }>, name: string, t: TFunction, failedText: string): Promise<void> {
  try {
    const { url } = await address();
    pushToast({ message: t(downloadNoticeKey(await downloadFromUrl(url, name)), { filename: name }), testId: 'download-toast' });
  } catch {
    pushToast({ tone: 'error', message: failedText });
  }
}
