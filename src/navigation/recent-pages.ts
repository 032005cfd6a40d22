import { currentToken, storedTraining } from '../services/stored-identity.ts';
import { claimsOf } from '../services/token-claims.ts';
import { parseFragment } from './routes.ts';
import { recordOfRoute } from './records.ts';

export interface RecentPage {
  hash: string;
  at: number;
  title: string;
  term?: string;
}

export const RECENT_LIMIT = 20;
export const RECENT_MAX_AGE_MS = 2_592_000_000;
const PREFIX = 'tarvo.caisse.recentPages.';

export function recentPagesKey(establishmentId: string | null, userId: string | null, training: boolean): string | null {
  if (!establishmentId || !userId) return null;
  return `${PREFIX}${establishmentId}.${userId}${training ? '.training' : ''}`;
}

const valid = (entry: unknown): entry is RecentPage => {
  if (typeof entry !== 'object' || entry === null) return false;
  const { hash, at, title, term } = entry as Record<string, unknown>;
  return typeof hash === 'string' && hash.startsWith('#/') && typeof at === 'number' && typeof title === 'string' && title.trim() !== '' && (term === undefined || typeof term === 'string');
};

/** The recent pages of one shop and user, in local storage. */
export function createRecentPages(storage: Storage, now: () => number = Date.now) {
  const read = (key: string | null): RecentPage[] => {
    if (!key) return [];
    let stored: unknown;
    try {
      stored = JSON.parse(storage.getItem(key) ?? '[]');
    } catch {
      return []; // unreadable storage or text counts as no list
    }
    if (!Array.isArray(stored)) return [];
    return stored.filter(valid).filter((entry) => now() - entry.at < RECENT_MAX_AGE_MS).slice(0, RECENT_LIMIT);
  };
  return {
    read,
    /** Notes a record's page; pages without a record are not kept. */
    note(key: string | null, page: Omit<RecentPage, 'at'>): void {
      if (!key || !page.title.trim()) return;
      const { route } = parseFragment(page.hash);
      if (!route || !recordOfRoute(route)) return;
      const current = read(key);
      const newest = current[0];
      if (newest && newest.hash === page.hash && newest.title === page.title && newest.term === page.term) return;
      const entry: RecentPage = { hash: page.hash, at: now(), title: page.title, ...(page.term ? { term: page.term } : {}) };
      const next = [entry, ...current.filter((item) => item.hash !== page.hash)].slice(0, RECENT_LIMIT);
      try {
        storage.setItem(key, JSON.stringify(next));
      } catch {
        // A full or refused storage only loses the note.
      }
    },
    /** A shop switch forgets every list. */
    clearAll(): void {
      try {
        for (let index = storage.length - 1; index >= 0; index--) {
          const key = storage.key(index);
          if (key?.startsWith(PREFIX)) storage.removeItem(key);
        }
      } catch {
        // Storage refused: nothing can be read back from it either.
      }
    },
  };
}

/** The list of whoever is signed in now, in training or not. */
export function currentRecentPagesKey(): string | null {
  const claims = claimsOf(currentToken());
  return recentPagesKey(claims.establishmentId ?? null, claims.sub ?? null, storedTraining() !== null);
}

function localStorageOrNull(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** Notes a record's page for the person signed in now; without storage nothing is kept. */
export function noteRecentPage(page: Omit<RecentPage, 'at'>): void {
  const storage = localStorageOrNull();
  if (storage) createRecentPages(storage).note(currentRecentPagesKey(), page);
}

/** A shop switch forgets every list of this computer. */
export function forgetRecentPages(): void {
  const storage = localStorageOrNull();
  if (storage) createRecentPages(storage).clearAll();
}
