import { randomBytes, randomInt, scryptSync, timingSafeEqual } from 'node:crypto';

const KEY_LENGTH = 32;
/** scrypt's work factor N when nothing else is set: Node's own default. */
export const DEFAULT_HASH_COST = 16_384;
/** Hashes written before the cost was recorded in them (`scrypt:<salt>:<hash>`) used the default. */
const LEGACY_PARTS = 3;

/** A cost scrypt accepts: a power of two above 1 (`N`). */
export function isValidHashCost(cost: number): boolean {
  return Number.isSafeInteger(cost) && cost > 1 && (cost & (cost - 1)) === 0;
}

function derive(password: string, salt: Buffer, length: number, cost: number): Buffer {
  // scrypt needs 128 * N * r bytes; the default ceiling of 32 MiB would refuse the larger costs.
  return scryptSync(password, salt, length, { N: cost, maxmem: 256 * cost * 8 });
}

/** `scrypt:<N>:<salt>:<hash>`: the cost travels with the hash, so any cost set later still verifies it. */
export function hashPassword(password: string, cost: number = DEFAULT_HASH_COST): string {
  if (!isValidHashCost(cost)) throw new Error(`the password hash cost must be a power of two above 1, got ${cost}`);
  const salt = randomBytes(16);
  return `scrypt:${cost}:${salt.toString('base64url')}:${derive(password, salt, KEY_LENGTH, cost).toString('base64url')}`;
}

export function verifyPassword(password: string, stored: string | null): boolean {
  const parts = (stored ?? '').split(':');
  if (parts[0] !== 'scrypt') return false;
  const [cost, salt, hash] = parts.length === LEGACY_PARTS ? [DEFAULT_HASH_COST, parts[1], parts[2]] : [Number(parts[1]), parts[2], parts[3]];
  if (!salt || !hash || !isValidHashCost(cost)) return false;
  const expected = Buffer.from(hash, 'base64url');
  const actual = derive(password, Buffer.from(salt, 'base64url'), expected.length, cost);
  return timingSafeEqual(expected, actual);
}

/** A password that a person can type from the console: 4 groups of 4 letters and digits. */
export function generatePassword(): string {
  const alphabet = 'abcdefghjkmnpqrstuvwxyz23456789';
  const characters = Array.from({ length: 16 }, () => alphabet[randomInt(alphabet.length)]);
  return [0, 4, 8, 12].map((start) => characters.slice(start, start + 4).join('')).join('-');
}
