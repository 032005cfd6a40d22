import { createHmac, timingSafeEqual } from 'node:crypto';

/** Claims of a session token, as the till reads them. */
export interface SessionClaims {
  sub: string;
  establishmentId: string;
  email: string;
  iat: number;
  exp: number;
}

export type TokenCheck =
  | { valid: true; claims: SessionClaims }
  | { valid: false; reason: 'malformed' | 'bad_signature' | 'expired'; claims?: SessionClaims };

const HEADER = Buffer.from(JSON.stringify({ alg: 'HS256', typ: 'JWT' })).toString('base64url');

function signature(key: Buffer, signed: string): string {
  return createHmac('sha256', key).update(signed).digest('base64url');
}

export function signSessionToken(key: Buffer, claims: SessionClaims): string {
  const payload = Buffer.from(JSON.stringify(claims)).toString('base64url');
  const signed = `${HEADER}.${payload}`;
  return `${signed}.${signature(key, signed)}`;
}

function parseClaims(payload: string): SessionClaims | null {
  try {
    const value: unknown = JSON.parse(Buffer.from(payload, 'base64url').toString('utf8'));
    if (typeof value !== 'object' || value === null) return null;
    const claims = value as Record<string, unknown>;
    const { sub, establishmentId, email, iat, exp } = claims;
    if (typeof sub !== 'string' || typeof establishmentId !== 'string' || typeof email !== 'string') return null;
    if (typeof iat !== 'number' || typeof exp !== 'number') return null;
    return { sub, establishmentId, email, iat, exp };
  } catch {
    return null;
  }
}

/** Checks an HS256 token (the header must say HS256: no other algorithm is ever accepted). */
export function checkSessionToken(key: Buffer, token: string, nowSeconds: number): TokenCheck {
  const parts = token.split('.');
  if (parts.length !== 3 || parts[0] !== HEADER) return { valid: false, reason: 'malformed' };
  const [header, payload, given] = parts as [string, string, string];
  const expected = Buffer.from(signature(key, `${header}.${payload}`));
  const actual = Buffer.from(given);
  if (expected.length !== actual.length || !timingSafeEqual(expected, actual)) {
    return { valid: false, reason: 'bad_signature' };
  }
  const claims = parseClaims(payload);
  if (!claims) return { valid: false, reason: 'malformed' };
  if (claims.exp <= nowSeconds) return { valid: false, reason: 'expired', claims };
  return { valid: true, claims };
}
