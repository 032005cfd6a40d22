import { afterAll, expect } from 'vitest';
import { startStandin, type RunningStandin } from '../../standin/src/testing/fixture.ts';
import { serveFrom } from './service-address.ts';

export type Register = ReturnType<RunningStandin['addRegister']>;
/** A service answer, read loosely: a test checks the fields it cares about one by one. */
export type Json = Record<string, any>;

/** A real stand-in on loopback for the whole test file, closed after its tests; the interface's calls go to it. */
export async function serveStandinForFile(options?: Parameters<typeof startStandin>[0]): Promise<RunningStandin> {
  const standin = await startStandin(options);
  afterAll(() => standin.close());
  serveFrom(standin.url);
  return standin;
}

/**
 * The file's stand-in, with the register "Comptoir" this machine is paired with. Signing in is the
 * test's own: the owner, or a cashier it adds.
 */
export async function serveStandinAtRegister(options?: Parameters<typeof startStandin>[0]): Promise<{ standin: RunningStandin; till: Register }> {
  const standin = await serveStandinForFile(options);
  const till = standin.addRegister('Comptoir');
  localStorage.setItem('tarvo.caisse.registerToken', till.token);
  return { standin, till };
}

/** Calls the stand-in as the owner at `till`: a GET without a body, a POST with one. A refusal throws, naming the call. */
export function callAtRegister(standin: RunningStandin, till: Register) {
  return async (path: string, body?: unknown): Promise<Json> => {
    const reply = await standin.request(path, {
      method: body === undefined ? 'GET' : 'POST',
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
      token: standin.token(),
      headers: { 'X-Register': till.token },
    });
    const text = await reply.text();
    if (!reply.ok) throw new Error(`${path}: ${reply.status} ${text}`);
    return text ? (JSON.parse(text) as Json) : {};
  };
}

/** Opens `till`'s drawer as the owner, with `floatCents` in it. */
export async function openDrawer(standin: RunningStandin, till: Register, floatCents: number): Promise<void> {
  const opened = await standin.request('/sessions/open', { method: 'POST', token: standin.token(), headers: { 'X-Register': till.token }, body: JSON.stringify({ opening_float_cents: floatCents }) });
  expect(opened.status).toBeLessThan(300);
}
