/** The claims the till reads from a session token; an absent or ill-typed claim is undefined. */
export interface TokenClaims {
  sub?: string;
  establishmentId?: string;
  email?: string;
  iat?: number;
  exp?: number;
}

function decodeSegment(segment: string): unknown {
  const base64 = segment.replace(/-/g, '+').replace(/_/g, '/');
  const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
  const bytes = Uint8Array.from(atob(padded), (character) => character.charCodeAt(0));
  return JSON.parse(new TextDecoder().decode(bytes)) as unknown;
}

// Screens read the claims of the same token on every render: the last one read is kept.
let last: { token: string; claims: Readonly<TokenClaims> } | null = null;

/** Reads the payload only: the service checks signatures, the till never trusts claims for rights. */
export function claimsOf(token: string | null | undefined): Readonly<TokenClaims> {
  if (!token) return {};
  if (last?.token !== token) last = { token, claims: Object.freeze(readClaims(token)) };
  return last.claims;
}

function readClaims(token: string): TokenClaims {
  const payload = token.split('.')[1];
  if (!payload) return {};
  let decoded: unknown;
  try {
    decoded = decodeSegment(payload);
  } catch {
    return {};
  }
  if (typeof decoded !== 'object' || decoded === null) return {};
  const raw = decoded as Record<string, unknown>;
  const claims: TokenClaims = {};
  for (const name of ['sub', 'establishmentId', 'email'] as const) {
    const value = raw[name];
    if (typeof value === 'string') claims[name] = value;
  }
  for (const name of ['iat', 'exp'] as const) {
    const value = raw[name];
    if (typeof value === 'number' && Number.isFinite(value)) claims[name] = value;
  }
  return claims;
}

/** Two tokens name the same person in the same shop. */
export function isSameIdentity(first: string | null | undefined, second: string | null | undefined): boolean {
  const a = claimsOf(first);
  const b = claimsOf(second);
  return Boolean(a.sub && a.establishmentId && a.sub === b.sub && a.establishmentId === b.establishmentId);
}
