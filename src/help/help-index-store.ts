import { helpIndexSchema, type HelpIndex } from '@tarvo/caisse-core';
import { readStored, writeStored } from '../services/web-storage.ts';

export const HELP_INDEX_STORAGE_KEY = 'tarvo.help-index.v2';

/** The index kept from the last answer; a value of any other shape (an older build's, a damaged one) counts as none. */
export function storedHelpIndex(): HelpIndex | null {
  const text = readStored('local', HELP_INDEX_STORAGE_KEY);
  if (text === null) return null;
  try {
    const parsed = helpIndexSchema.safeParse(JSON.parse(text));
    return parsed.success ? parsed.data : null;
  } catch {
    return null;
  }
}

export function storeHelpIndex(index: HelpIndex): void {
  writeStored('local', HELP_INDEX_STORAGE_KEY, JSON.stringify(index));
}
