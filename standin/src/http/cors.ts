import type { IncomingMessage, ServerResponse } from 'node:http';

const ALLOWED_HEADERS = 'Authorization, X-Register, X-Client-Version, X-Client-Time, If-None-Match, Content-Type';
const EXPOSED_HEADERS = 'X-Session-Token, Content-Disposition';
const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);
/** The desktop host serves the till from its own scheme on this one host. */
const DESKTOP_HOST_ORIGIN = 'app://localhost';

/**
 * The origins the till page is served from: pages of this machine over HTTP (development server,
 * preview, tests), the desktop host's own origin, and configured extras. Nothing else, so that no
 * browser extension, `javascript:` or `file:` page, nor another site, may read the service's answers.
 */
export function isTillOrigin(origin: string, extra: readonly string[]): boolean {
  if (extra.includes(origin) || origin === DESKTOP_HOST_ORIGIN) return true;
  let url: URL;
  try {
    url = new URL(origin);
  } catch {
    return false;
  }
  // An origin is a scheme, a host and a port: anything more is not one a browser sends.
  if (url.origin !== origin) return false;
  return (url.protocol === 'http:' || url.protocol === 'https:') && LOOPBACK_HOSTS.has(url.hostname);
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
