import { queryKey } from '../services/query-keys';
import { releaseFolder } from './release-folder';
import { selectReleaseHistory, type ReleaseHistoryEntry } from './release-history';

export const RELEASE_HISTORY_FRESH_MS = 24 * 60 * 60 * 1000;

/**
 * The published versions after `running` up to `offered` (each when given), newest first. The
 * notes are a nicety: any failure gives an empty list rather than an error.
 */
export async function fetchReleaseHistory(running?: string, offered?: string, folder = releaseFolder): Promise<ReleaseHistoryEntry[]> {
  try {
    // The release server is public: no session travels to it.
    const response = await fetch(`${folder}/history.json`, { credentials: 'omit' });
    if (!response.ok) return [];
    return selectReleaseHistory(await response.json(), running, offered);
  } catch {
    return [];
  }
}

/** The whole history, cached for a day: it changes only when a version is published. */
export const releaseHistoryQuery = (folder = releaseFolder) => ({
  queryKey: queryKey('releaseHistory', null),
  queryFn: () => fetchReleaseHistory(undefined, undefined, folder),
  staleTime: RELEASE_HISTORY_FRESH_MS,
});
