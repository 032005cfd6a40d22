import type { AccountantSource } from '@tarvo/caisse-core';
import { stageStored, stageUpload, type StagedFile } from './accountant.api.ts';

/** A file on hand, by its name and bytes. */
export interface HeldFile {
  name: string;
  blob: Blob;
}

/** What is sent to the accountant: a file on hand, one made when the dialog opens, or a document the service keeps. */
export type AccountantFile = HeldFile | { produce: () => Promise<HeldFile> } | { source: AccountantSource; source_id: string };

/** Stored documents go by reference, the others are uploaded. */
export async function stageFile(file: AccountantFile): Promise<StagedFile> {
  if ('source' in file) return stageStored(file.source, file.source_id);
  const held = 'produce' in file ? await file.produce() : file;
  return stageUpload(held.name, held.blob);
}

/** A size as the card shows it: bytes below a kilobyte, else kB or MB with one decimal. */
export function fileSizeParts(bytes: number): { value: number; unit: 'B' | 'kB' | 'MB' } {
  if (bytes < 1000) return { value: bytes, unit: 'B' };
  const kilobytes = Math.round(bytes / 100) / 10;
  // 999 960 bytes read as 1.0 MB, not 1000.0 kB.
  if (kilobytes < 1000) return { value: kilobytes, unit: 'kB' };
  return { value: Math.round(bytes / 100_000) / 10, unit: 'MB' };
}
