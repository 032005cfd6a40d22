// Downloading a customer file: an empty one is refused rather than saved, and every failure has its text.

import { isEmptyCsvExport, CSV_EMPTY_MAX_BYTES } from '@tarvo/caisse-core';
import { deliverDocument } from '../documents/document.service';
import { errorMessage } from '../errors/code-table.ts';

export interface DownloadedFile {
  readonly name: string;
  readonly blob: Blob;
}

/** The file as downloaded, unless it holds no line after its header (`CSV_EXPORT_EMPTY`). */
export async function refuseEmptyCsv(file: DownloadedFile): Promise<DownloadedFile> {
  if (file.blob.size <= CSV_EMPTY_MAX_BYTES && isEmptyCsvExport(await file.blob.text(), file.blob.size)) throw new Error('CSV_EXPORT_EMPTY');
  return file;
}

/**
 * Downloads and saves a customer file; the empty-file rule applies where `refuseEmpty` asks for it.
 * Answers the name the file was saved under, which a counter may have changed.
 */
export async function saveCustomerFile(download: () => Promise<DownloadedFile>, refuseEmpty: boolean): Promise<string> {
  const downloaded = await download();
  const file = refuseEmpty ? await refuseEmptyCsv(downloaded) : downloaded;
  return (await deliverDocument(file.blob, file.name)).fileName;
}

/** The text key of a failed export: empty, too large, or the export's own failure (`CUSTOMER_EXPORT_FAILED`). */
export function exportFailureKey(error: unknown): string {
  const message = errorMessage(error);
  if (message.startsWith('CSV_EXPORT_EMPTY')) return 'customer_sheet.export_empty';
  if (message.startsWith('EXPORT_TOO_LARGE')) return 'customer_sheet.export_too_large';
  return 'customer_sheet.export_failed';
}
