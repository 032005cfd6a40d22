import { compareVersions } from './version';

/** One published version as the release server's history lists it. */
export interface ReleaseHistoryEntry {
  version: string;
  date: string;
  /** Bullet lines ("• …") and headings, one per line. */
  notes: string;
  details?: string;
}

function entryOf(value: unknown): ReleaseHistoryEntry | null {
  if (typeof value !== 'object' || value === null) return null;
  const { version, date, notes, details } = value as Record<string, unknown>;
  if (typeof version !== 'string' || typeof date !== 'string' || typeof notes !== 'string') return null;
  if (details !== undefined && typeof details !== 'string') return null;
  return details === undefined ? { version, date, notes } : { version, date, notes, details };
}

/**
 * The valid entries of a history document (`{versions: [...]}`) after `running` (when given)
 * and up to `offered` (when given), newest first. Anything unreadable is left out.
 */
export function selectReleaseHistory(document: unknown, running?: string, offered?: string): ReleaseHistoryEntry[] {
  const versions = typeof document === 'object' && document !== null ? (document as { versions?: unknown }).versions : undefined;
  if (!Array.isArray(versions)) return [];
  return versions
    .map(entryOf)
    .filter((entry): entry is ReleaseHistoryEntry => entry !== null)
    .filter((entry) => running === undefined || compareVersions(entry.version, running) > 0)
    .filter((entry) => offered === undefined || compareVersions(entry.version, offered) <= 0)
    .sort((a, b) => compareVersions(b.version, a.version));
}
