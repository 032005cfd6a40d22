import { scryptSync } from 'node:crypto';
import { expect, test } from 'vitest';
import { settingsFromEnvironment } from '../config.ts';
import { DEFAULT_HASH_COST, hashPassword, verifyPassword } from './passwords.ts';

test('a hash made at the real cost verifies its password only', () => {
  const stored = hashPassword('correct horse', DEFAULT_HASH_COST);
  expect(stored.split(':').slice(0, 2)).toEqual(['scrypt', String(DEFAULT_HASH_COST)]);
  expect(verifyPassword('correct horse', stored)).toBe(true);
  expect(verifyPassword('correct horsf', stored)).toBe(false);
});

test('each hash verifies at the cost it was made with, whatever the cost set now', () => {
  expect(verifyPassword('1357', hashPassword('1357', 1024))).toBe(true);
  // A data file written before the cost was recorded in the hash.
  const salt = Buffer.from('0123456789abcdef');
  const legacy = `scrypt:${salt.toString('base64url')}:${scryptSync('1357', salt, 32).toString('base64url')}`;
  expect(verifyPassword('1357', legacy)).toBe(true);
  expect(verifyPassword('2468', legacy)).toBe(false);
});

test.for([null, '', 'bcrypt:x:y', 'scrypt:1000:c2FsdA:aGFzaA', 'scrypt:1024::aGFzaA', 'scrypt:c2FsdA'])(
  'a malformed stored hash %j never verifies',
  (stored) => {
    expect(verifyPassword('anything', stored)).toBe(false);
  },
);

test.for(['1000', '1', 'abc'])('a hash cost of %s is refused at start', (value) => {
  expect(() => settingsFromEnvironment({ TARVO_STANDIN_HASH_COST: value })).toThrow(/TARVO_STANDIN_HASH_COST/);
});
