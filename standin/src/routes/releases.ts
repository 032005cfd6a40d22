import { createReadStream, statSync } from 'node:fs';
import { join } from 'node:path';
import type { StandinSettings } from '../config.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Reply } from '../http/routes.ts';

// The release server's folder: the manifest the till's updater reads (`latest.json`), the
// archives with their signatures, and the history whose notes the update prompts show. Files
// are published there as `tools/package-release.sh` writes them; the stand-in only serves them.

/** A plain file name: no path, no hidden file. */
const RELEASE_FILE = /^[A-Za-z0-9][A-Za-z0-9._-]*$/;

const TYPES: [suffix: string, type: string][] = [
  ['.json', 'application/json; charset=utf-8'],
  ['.tar.gz', 'application/gzip'],
  ['.minisig', 'text/plain; charset=utf-8'],
];

export function releaseFolderOf(settings: StandinSettings): string {
  return settings.releaseDir || join(settings.dataDir, 'releases');
}

function serveRelease(settings: StandinSettings, name: string): Reply {
  const path = RELEASE_FILE.test(name) ? join(releaseFolderOf(settings), name) : null;
  const stat = path ? statSync(path, { throwIfNoEntry: false }) : undefined;
  if (!path || !stat?.isFile()) throw new ApiError(404, 'NOT_FOUND', `/caisse/${name}`);
  const type = TYPES.find(([suffix]) => name.endsWith(suffix))?.[1] ?? 'application/octet-stream';
  return {
    stream(response) {
      response.writeHead(200, {
        'Content-Type': type,
        // The updater reports progress against it.
        'Content-Length': stat.size,
        // A newly published manifest must reach the next check.
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
      });
      createReadStream(path).pipe(response);
    },
  };
}

export const releaseRoutes = [
  route({
    method: 'GET',
    path: '/caisse/:file',
    access: 'public',
    anyClientVersion: true,
    handle: ({ services, params }) => serveRelease(services.settings, params.file!),
  }),
  route({
    method: 'POST',
    path: '/testing/app-update',
    access: 'public',
    handle({ services }) {
      if (!services.settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      services.hub.publishPlatform('app_update.available');
      return { status: 204 };
    },
  }),
];
