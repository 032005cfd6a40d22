import { randomUUID } from 'node:crypto';
import { createReadStream, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ApiError } from '../../http/errors.ts';
import type { Reply, Services } from '../../http/routes.ts';
import type { SniffedType } from '../../http/multipart.ts';

// Photos and documents of articles are files in the data folder. Their names are random, so a
// name is both the file's only handle and unguessable: the web view's <img> cannot send a token.

const FOLDER = 'product-files';
const EXTENSIONS: Record<SniffedType, string> = { 'image/jpeg': 'jpg', 'image/png': 'png', 'image/webp': 'webp', 'application/pdf': 'pdf' };
const TYPES = Object.fromEntries(Object.entries(EXTENSIONS).map(([type, extension]) => [extension, type]));
const STORED_NAME = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\.(jpg|png|webp|pdf)$/;

const folderOf = (services: Services) => join(services.settings.dataDir, FOLDER);

export function storeFile(services: Services, type: SniffedType, data: Buffer): string {
  const name = `${randomUUID()}.${EXTENSIONS[type]}`;
  mkdirSync(folderOf(services), { recursive: true });
  writeFileSync(join(folderOf(services), name), data);
  return name;
}

export function removeFile(services: Services, name: string | null | undefined): void {
  if (name && STORED_NAME.test(name)) rmSync(join(folderOf(services), name), { force: true });
}

/** The bytes of a stored file, or null when the name is not one of ours or the file is gone. */
export function readStoredFile(services: Services, name: string): Buffer | null {
  if (!STORED_NAME.test(name)) return null;
  try {
    return readFileSync(join(folderOf(services), name));
  } catch {
    return null;
  }
}

/** Streams a stored file; any name that is not one of ours is simply not found. */
export function serveFile(services: Services, name: string): Reply {
  const match = STORED_NAME.exec(name);
  const path = match ? join(folderOf(services), name) : null;
  const size = path ? statSync(path, { throwIfNoEntry: false })?.size : undefined;
  if (!path || size === undefined) throw new ApiError(404, 'FILE_NOT_FOUND');
  return {
    stream(response) {
      response.writeHead(200, {
        'Content-Type': TYPES[match![1]!]!,
        'Content-Length': size,
        'Cache-Control': 'private, max-age=86400',
        'X-Content-Type-Options': 'nosniff',
      });
      createReadStream(path).pipe(response);
    },
  };
}
