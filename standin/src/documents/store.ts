// The development document store: the files the service hands out by signed address. An address
// is a random token valid for a short while; it needs no bearer, so a download link, a web view's
// viewer or the host's HTTP client can fetch it as it is. It serves nothing but those files.

import { createHash, randomBytes } from 'node:crypto';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { applyCors } from '../http/cors.ts';

export interface StoredDocument {
  /** The file, or how to read it when it is fetched (null once it is gone), for files that live on elsewhere. */
  bytes: Buffer | (() => Buffer | null);
  contentType: string;
  fileName: string;
}

interface Entry extends StoredDocument {
  expiresAt: number;
  forgetAt: number;
}

const PATH = /^\/files\/([A-Za-z0-9_-]{43})$/;

// An expired address answers "gone" for as long again, then it is forgotten like any unknown one.
const REMEMBER_EXPIRED_FACTOR = 2;

// Kept by digest, so that finding a token takes no time that depends on how much of it matched.
const digest = (token: string) => createHash('sha256').update(token).digest('hex');

/** The file name a download gets, with anything a header or a path could misread taken out. */
function attachmentName(name: string): string {
  const clean = name.replace(/[\u0000-\u001f\u007f"\\/]/g, '').trim();
  return clean || 'document';
}

export class DocumentStore {
  readonly #entries = new Map<string, Entry>();
  #server: Server | null = null;
  #origin: string | null = null;

  constructor(
    private readonly now: () => Date,
    private readonly lifetimeSeconds: number,
    private readonly allowedOrigins: readonly string[],
  ) {}

  /** Starts serving; the addresses name `localhost`, the one plain-HTTP host the till's policies let through. */
  async listen(port: number, host: string): Promise<string> {
    const server = createServer((request, response) => this.#serve(request, response));
    await new Promise<void>((resolve, reject) => {
      server.once('error', reject);
      server.listen(port, host, () => resolve());
    });
    this.#server = server;
    this.#origin = `http://localhost:${(server.address() as AddressInfo).port}`;
    return this.#origin;
  }

  /** Keeps a file and answers its signed address, valid for the store's lifetime unless told otherwise. */
  publish(document: StoredDocument, lifetimeSeconds = this.lifetimeSeconds): string {
    if (!this.#origin) throw new Error('the document store is not serving');
    this.#forgetOld();
    const token = randomBytes(32).toString('base64url');
    const expiresAt = this.now().getTime() + lifetimeSeconds * 1000;
    this.#entries.set(digest(token), { ...document, expiresAt, forgetAt: expiresAt + (REMEMBER_EXPIRED_FACTOR - 1) * lifetimeSeconds * 1000 });
    return `${this.#origin}/files/${token}`;
  }

  async close(): Promise<void> {
    const server = this.#server;
    this.#server = null;
    if (!server) return;
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
  }

  #forgetOld(): void {
    const now = this.now().getTime();
    for (const [key, entry] of this.#entries) if (entry.forgetAt <= now) this.#entries.delete(key);
  }

  #serve(request: IncomingMessage, response: ServerResponse): void {
    if (applyCors(request, response, this.allowedOrigins)) return;
    const token = PATH.exec(request.url ?? '')?.[1];
    if (!token || (request.method !== 'GET' && request.method !== 'HEAD')) {
      answer(response, 404, 'NOT_FOUND');
      return;
    }
    this.#forgetOld();
    const entry = this.#entries.get(digest(token));
    if (!entry) {
      answer(response, 404, 'SIGNED_FILE_NOT_FOUND');
      return;
    }
    if (entry.expiresAt <= this.now().getTime()) {
      answer(response, 410, 'SIGNED_FILE_EXPIRED');
      return;
    }
    let bytes: Buffer | null;
    try {
      bytes = typeof entry.bytes === 'function' ? entry.bytes() : entry.bytes;
    } catch {
      // A file drawn when fetched that cannot be drawn is this request's failure, not the service's.
      answer(response, 500, 'SIGNED_FILE_UNAVAILABLE');
      return;
    }
    if (!bytes) {
      answer(response, 404, 'SIGNED_FILE_NOT_FOUND');
      return;
    }
    response.writeHead(200, {
      'Content-Type': entry.contentType,
      'Content-Length': bytes.length,
      'Content-Disposition': `inline; filename*=UTF-8''${encodeURIComponent(attachmentName(entry.fileName))}`,
      'Cache-Control': 'private, no-store',
      'X-Content-Type-Options': 'nosniff',
    });
    response.end(request.method === 'HEAD' ? undefined : bytes);
  }
}

function answer(response: ServerResponse, status: number, code: string): void {
  const body = JSON.stringify({ message: code });
  response.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(body) });
  response.end(body);
}
