/**
 * The interface's side of updating: asks the host's updater for a newer version, gathers the
 * notes of the versions in between, installs with a progress figure and restarts.
 */
import { platform, type DownloadEvent, type PendingHostUpdate, type Platform } from '../platform';
import type { ReleaseHistoryEntry } from './release-history';
import { releaseFolder } from './release-folder';
import { fetchReleaseHistory } from './release-history.service';

/** A percentage from 0 to 100, or null while the download's size is unknown. */
export type InstallProgress = number | null;

export interface PendingUpdate {
  /** The version offered. */
  version: string;
  /** The version running. */
  currentVersion: string;
  /** The manifest's note, trimmed; null when it has none. */
  notes: string | null;
  /** The published versions after the running one up to the offered one, newest first. */
  notesHistory: ReleaseHistoryEntry[];
  /** Downloads, installs and restarts; rejects when the install fails (nothing changed then). */
  install: (onProgress: (progress: InstallProgress) => void) => Promise<void>;
}

/** What the client needs of the host. */
export type Updater = Pick<Platform, 'checkForUpdate' | 'downloadAndInstall' | 'restart'>;

// The host answers from a manifest it only checked in part: anything else is a bad manifest.
function offerOf(answer: unknown): PendingHostUpdate | null {
  if (answer === null) return null;
  const offer = answer as Partial<PendingHostUpdate> | undefined;
  if (typeof offer?.version !== 'string' || offer.version === '' || typeof offer.currentVersion !== 'string') {
    throw new Error('UPDATE_MANIFEST_INVALID');
  }
  return { version: offer.version, currentVersion: offer.currentVersion, date: offer.date ?? null, body: typeof offer.body === 'string' ? offer.body : '' };
}

/**
 * The newer version the release server offers, or null when there is none. Rejects when the
 * check cannot be made: no host (a plain browser), no network, a bad manifest.
 */
export async function checkForUpdate(updater: Updater = platform, folder = releaseFolder): Promise<PendingUpdate | null> {
  const offer = offerOf(await updater.checkForUpdate());
  if (!offer) return null;
  const notesHistory = await fetchReleaseHistory(offer.currentVersion, offer.version, folder);
  return {
    version: offer.version,
    currentVersion: offer.currentVersion,
    notes: offer.body.trim() || null,
    notesHistory,
    install: (onProgress) => installWithProgress(updater, offer.version, onProgress),
  };
}

/** Turns the host's download events into progress figures. */
export function progressReporter(report: (progress: InstallProgress) => void): (event: DownloadEvent) => void {
  let total = 0;
  let received = 0;
  return (event) => {
    switch (event.event) {
      case 'Started':
        total = event.data.contentLength ?? 0;
        received = 0;
        report(total > 0 ? 0 : null);
        break;
      case 'Progress':
        received += event.data.chunkLength;
        report(total > 0 ? Math.min(100, Math.round((received * 100) / total)) : null);
        break;
      case 'Finished':
        report(100);
        break;
    }
  };
}

async function installWithProgress(updater: Updater, version: string, onProgress: (progress: InstallProgress) => void): Promise<void> {
  await updater.downloadAndInstall(version, progressReporter(onProgress));
  await updater.restart();
}
