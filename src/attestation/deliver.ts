import { deliverDocument } from '../documents/document.service.ts';

/** Saves a fetched file; a file that could not be saved fails like its download. */
export async function deliverFile(file: Promise<{ name: string; blob: Blob }>): Promise<void> {
  const { name, blob } = await file;
  try {
    await deliverDocument(blob, name);
  } catch {
    throw new Error('DELIVERY_FAILED');
  }
}
