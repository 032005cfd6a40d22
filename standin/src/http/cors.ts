import type { IncomingMessage, ServerResponse } from 'node:http';

const ALLOWED_HEADERS = 'Authorization, X-Register, X-Client-Version, X-Client-Time, If-None-Match, Content-Type';
const EXPOSED_HEADERS = 'X-Session-Token, Content-Disposition';
const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);

/**
 * The till page's origins: pages served from this machine (development server, preview, tests),
 * the desktop host's own scheme (not a web scheme, so no web site can claim it), and configured extras.
 */
export function isTillOrigin(origin: string, extra: readonly string[]): boolean {
  if (extra.includes(origin)) return true;
  let url: URL;
  try {
    url = new URL(origin);
  } catch {
    return false;
  }
  if (url.protocol === 'http:' || url.protocol === 'https:') return LOOPBACK_HOSTS.has(url.hostname);
  return /^[a-z][a-z0-9+.-]*:$/.test(url.protocol) && url.protocol !== 'file:' && url.protocol !== 'data:';
}

/** Adds the CORS answer headers; true when the request was a preflight that is now answered. */
export function applyCors(request: IncomingMessage, response: ServerResponse, extra: readonly string[]): boolean {
  const origin = request.headers.origin;
  const allowed = typeof origin === 'string' && isTillOrigin(origin, extra);
  if (allowed) {
    response.setHeader('Access-Control-Allow-Origin', origin);
    response.setHeader('Vary', 'Origin');
    response.setHeader('Access-Control-Expose-Headers', EXPOSED_HEADERS);
  }
  if (request.method !== 'OPTIONS') return false;
  if (allowed) {
    response.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, PATCH, DELETE');
    response.setHeader('Access-Control-Allow-Headers', ALLOWED_HEADERS);
    response.setHeader('Access-Control-Max-Age', '600');
  }
  response.writeHead(allowed ? 204 : 403).end();
  return true;
}
