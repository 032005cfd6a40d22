import { isLanguage, type Language } from './languages';

/** The last language chosen on this computer. */
export const LANGUAGE_SETTING = 'caisse.language';

/** The saved language, or nothing when absent, unreadable or not one we ship. */
export function readSavedLanguage(storage: Storage = localStorage): Language | null {
  let saved: string | null = null;
  try {
    saved = storage.getItem(LANGUAGE_SETTING);
  } catch {
    return null;
  }
  return isLanguage(saved) ? saved : null;
}

export function saveLanguage(code: string, storage: Storage = localStorage): void {
  if (!isLanguage(code)) return;
  try {
    storage.setItem(LANGUAGE_SETTING, code);
  } catch {
    // A full or blocked storage only costs the choice on the next start.
  }
}
