import { request } from 'node:http';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

/** A sign-in sent from a given loopback address, as from another computer. */
function signIn(from: string, email: string, password: string): Promise<number> {
  const target = new URL(standin.url);
  return new Promise((resolve, reject) => {
    const sent = request(
      { host: target.hostname, port: target.port, path: '/auth/login', method: 'POST', localAddress: from, headers: { 'Content-Type': 'application/json' } },
      (answer) => {
        answer.resume();
        answer.on('end', () => resolve(answer.statusCode!));
      },
    );
    sent.on('error', reject);
    sent.end(JSON.stringify({ email, password }));
  });
}

const emailOf = (userId: string) => `${userId}@test.invalid`;

test('wrong passwords lock out the client that typed them, not the account: it still signs in from elsewhere', async () => {
  const owner = emailOf(standin.shop.ownerId);
  const colleague = emailOf(standin.addUser('operator', { can_sell: true }));
  for (let attempt = 0; attempt < 10; attempt += 1) expect(await signIn('127.0.0.2', owner, 'wrong')).toBe(401);
  expect(await signIn('127.0.0.2', owner, 'secret-password')).toBe(429);
  expect(await signIn('127.0.0.3', owner, 'secret-password')).toBe(200);
  // The same client may still sign in to another account.
  expect(await signIn('127.0.0.2', colleague, 'secret-password')).toBe(200);
});

// Sixty password hashes at the production cost: a few seconds, more on a loaded machine.
test('a client trying many addresses is stopped whatever the address it tries next', { timeout: 120_000 }, async () => {
  for (let attempt = 0; attempt < 50; attempt += 1) expect(await signIn('127.0.0.4', `nobody-${attempt}@test.invalid`, 'guess')).toBe(401);
  expect(await signIn('127.0.0.4', emailOf(standin.shop.ownerId), 'secret-password')).toBe(429);
  expect(await signIn('127.0.0.5', emailOf(standin.shop.ownerId), 'secret-password')).toBe(200);
});
