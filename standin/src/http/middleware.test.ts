import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { z } from 'zod';
import { route } from './routes.ts';
import { signSessionToken } from '../security/tokens.ts';
import { issueRegisterToken } from '../security/register-tokens.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

const echo = z.object({
  name: z.string({ message: 'NAME_REQUIRED' }).min(1, 'NAME_REQUIRED'),
  amount_cents: z.number({ message: 'AMOUNT_REQUIRED' }).int('AMOUNT_NOT_INTEGER'),
  note: z.string().optional(),
});

let calls = 0;
const testRoutes = [
  route({ method: 'GET', path: '/test/read', access: 'session', handle: ({ register }) => ({ body: { register: register?.label ?? null } }) }),
  route({ method: 'POST', path: '/test/echo', access: 'session', body: echo, handle: ({ body }) => ({ body }) }),
  route({ method: 'POST', path: '/test/sell', access: 'session', permission: 'can_sell', handle: () => ({ status: 204 }) }),
  route({
    method: 'POST',
    path: '/test/pay',
    access: 'session',
    permission: 'can_sell',
    idempotent: true,
    handle: () => {
      calls += 1;
      return { status: 201, body: { payment: calls } };
    },
  }),
  route({ method: 'POST', path: '/test/heartbeat', access: 'register', handle: ({ register }) => ({ body: { id: register!.id } }) }),
];

let standin: RunningStandin;
beforeAll(async () => {
  standin = await startStandin({ routes: testRoutes, settings: { minimumClientVersion: '1.100.0', bodyLimitBytes: 2048 } });
});
afterAll(() => standin.close());

const messageOf = async (response: Response) => ((await response.json()) as { message: string }).message;

describe('bearer checks', () => {
  const now = () => Math.floor(Date.now() / 1000);
  test.for([
    ['no header', (): string | undefined => undefined, 'Unauthorized'],
    ['not a token', (): string => 'garbage', 'Unauthorized'],
    ['signed with another key', () => signSessionToken(Buffer.alloc(32, 7), { sub: standin.shop.ownerId, establishmentId: standin.shop.establishmentId, email: 'x', iat: now(), exp: now() + 60 }), 'Unauthorized'],
    ['expired', () => standin.token({ iat: now() - 7200, exp: now() - 1 }), 'SESSION_EXPIRED'],
    ['unknown account', () => standin.token({ sub: 'nobody' }), 'ACCOUNT_NOT_FOUND'],
  ] as const)('%s answers 401 %s', async ([, makeToken, code]) => {
    const token = makeToken();
    const response = await standin.request('/test/read', token ? { token } : {});
    expect(response.status).toBe(401);
    expect(await messageOf(response)).toBe(code);
  });

  test('a disabled account and a revoked membership answer their own 401 codes', async () => {
    const disabled = standin.addUser('operator');
    standin.db.prepare("UPDATE users SET status = 'disabled' WHERE id = ?").run(disabled);
    const revoked = standin.addUser('operator');
    standin.db.prepare("UPDATE memberships SET status = 'revoked' WHERE user_id = ?").run(revoked);
    expect(await messageOf(await standin.request('/test/read', { token: standin.token({ sub: disabled }) }))).toBe('ACCOUNT_DISABLED');
    expect(await messageOf(await standin.request('/test/read', { token: standin.token({ sub: revoked }) }))).toBe(
      'ESTABLISHMENT_ACCESS_REVOKED',
    );
  });
});

describe('token renewal', () => {
  test('a token close to its end comes back renewed with a later iat; a fresh one does not', async () => {
    const now = Math.floor(Date.now() / 1000);
    const old = await standin.request('/test/read', { token: standin.token({ iat: now - 3600 * 7.5, exp: now + 600 }) });
    const renewed = old.headers.get('X-Session-Token');
    expect(renewed).toBeTruthy();
    const claims = JSON.parse(Buffer.from(renewed!.split('.')[1]!, 'base64url').toString()) as { iat: number; exp: number };
    expect(claims.iat).toBeGreaterThan(now - 3600 * 7.5);
    expect(claims.exp).toBeGreaterThan(now + 600);
    expect((await standin.request('/test/read', { token: renewed! })).status).toBe(200);

    const fresh = await standin.request('/test/read', { token: standin.token() });
    expect(fresh.headers.get('X-Session-Token')).toBeNull();
  });
});

describe('shop lock and rights', () => {
  test('a locked shop still answers reads but refuses writes with ESTABLISHMENT_INACTIVE', async () => {
    const setStatus = (status: string) =>
      standin.db.prepare('UPDATE establishments SET operating_status = ? WHERE id = ?').run(status, standin.shop.establishmentId);
    setStatus('inactive');
    try {
      expect((await standin.request('/test/read', { token: standin.token() })).status).toBe(200);
      const write = await standin.request('/test/sell', { method: 'POST', token: standin.token() });
      expect(write.status).toBe(403);
      expect(await messageOf(write)).toBe('ESTABLISHMENT_INACTIVE');
    } finally {
      setStatus('active');
    }
  });

  test('an operator needs the flag the route names; an owner does not', async () => {
    const without = standin.addUser('operator', { can_sell: false });
    const withFlag = standin.addUser('operator', { can_sell: true });
    const sell = (sub: string) => standin.request('/test/sell', { method: 'POST', token: standin.token({ sub }) });
    const refused = await sell(without);
    expect(refused.status).toBe(403);
    expect(await messageOf(refused)).toBe('PERMISSION_DENIED: can_sell');
    expect((await sell(withFlag)).status).toBe(204);
    expect((await sell(standin.shop.ownerId)).status).toBe(204);
  });
});

describe('register token', () => {
  test('a current X-Register names the till; one superseded by a take-over answers 409 REGISTER_TAKEN_OVER', async () => {
    const register = standin.addRegister('Caisse avant');
    const current = await standin.request('/test/read', { token: standin.token(), headers: { 'X-Register': register.token } });
    expect(await current.json()).toEqual({ register: 'Caisse avant' });

    issueRegisterToken(standin.db, register.id, new Date());
    const stale = await standin.request('/test/read', { token: standin.token(), headers: { 'X-Register': register.token } });
    expect(stale.status).toBe(409);
    expect(await messageOf(stale)).toBe('REGISTER_TAKEN_OVER');

    const unknown = await standin.request('/test/read', { token: standin.token(), headers: { 'X-Register': 'never-issued' } });
    expect(await unknown.json()).toEqual({ register: null });
  });

  test('register routes take the register token as bearer', async () => {
    const register = standin.addRegister();
    expect(await (await standin.request('/test/heartbeat', { method: 'POST', token: register.token })).json()).toEqual({ id: register.id });
    const refused = await standin.request('/test/heartbeat', { method: 'POST', token: standin.token() });
    expect(refused.status).toBe(401);
    expect(await messageOf(refused)).toBe('REGISTER_TOKEN_INVALID');
  });
});

describe('client version', () => {
  test.for([
    ['1.99.9', 426],
    ['0.200.0', 426],
    ['1.100.0', 200],
    ['2.0.0', 200],
    ['web', 200],
  ] as const)('X-Client-Version %s answers %i', async ([version, status]) => {
    const response = await standin.request('/test/read', { token: standin.token(), headers: { 'X-Client-Version': version } });
    expect(response.status).toBe(status);
    if (status === 426) expect(await messageOf(response)).toBe('TILL_VERSION_UNSUPPORTED: minimum 1.100.0');
  });
});

describe('CORS', () => {
  test('a preflight from the till page is allowed with the till headers', async () => {
    const response = await standin.request('/test/echo', {
      method: 'OPTIONS',
      headers: { Origin: 'http://localhost:1420', 'Access-Control-Request-Method': 'POST' },
    });
    expect(response.status).toBe(204);
    expect(response.headers.get('Access-Control-Allow-Origin')).toBe('http://localhost:1420');
    for (const header of ['Authorization', 'X-Register', 'X-Client-Version', 'X-Client-Time', 'If-None-Match', 'Content-Type']) {
      expect(response.headers.get('Access-Control-Allow-Headers')).toContain(header);
    }
  });

  test('answers expose the renewed token and file names; other web origins get no CORS grant', async () => {
    const allowed = await standin.request('/health', { headers: { Origin: 'http://127.0.0.1:4173' } });
    expect(allowed.headers.get('Access-Control-Expose-Headers')).toBe('X-Session-Token, Content-Disposition');
    const foreign = await standin.request('/health', { headers: { Origin: 'https://shop.example' } });
    expect(foreign.headers.get('Access-Control-Allow-Origin')).toBeNull();
    const preflight = await standin.request('/health', { method: 'OPTIONS', headers: { Origin: 'https://shop.example' } });
    expect(preflight.status).toBe(403);
  });
});

describe('CORS origins', () => {
  test.for([
    ['http://localhost:1420', true],
    ['http://127.0.0.1:4173', true],
    ['http://[::1]:5173', true],
    ['https://localhost', true],
    ['app://localhost', true],
    ['app://elsewhere.example', false],
    ['chrome-extension://abcdefghijklmnop', false],
    ['moz-extension://0c7a7a7e', false],
    ['javascript:alert(1)', false],
    ['file://', false],
    ['null', false],
    ['http://localhost.example', false],
    ['https://shop.example', false],
    ['http://localhost:1420/path', false],
  ] as const)('%s is a till origin: %s', async ([origin, allowed]) => {
    const preflight = await standin.request('/test/echo', { method: 'OPTIONS', headers: { Origin: origin, 'Access-Control-Request-Method': 'POST' } });
    expect([preflight.status, preflight.headers.get('Access-Control-Allow-Origin')]).toEqual(allowed ? [204, origin] : [403, null]);
  });
});

describe('request bodies', () => {
  const post = (body: string) => standin.request('/test/echo', { method: 'POST', token: standin.token(), body });

  test('each failing field reports its own code; the message names the first', async () => {
    const response = await post(JSON.stringify({ amount_cents: 1.5 }));
    expect(response.status).toBe(400);
    expect(await response.json()).toEqual({
      message: 'NAME_REQUIRED: name',
      fields: { name: 'NAME_REQUIRED', amount_cents: 'AMOUNT_NOT_INTEGER' },
    });
  });

  test('a valid body reaches the handler parsed', async () => {
    expect(await (await post(JSON.stringify({ name: 'Vélo', amount_cents: 120000 }))).json()).toEqual({ name: 'Vélo', amount_cents: 120000 });
  });

  test('broken JSON and an oversized body are refused', async () => {
    const broken = await post('{"name":');
    expect([broken.status, await messageOf(broken)]).toEqual([400, 'INVALID_JSON']);
    const large = await post(JSON.stringify({ name: 'x'.repeat(4096), amount_cents: 1 }));
    expect(large.status).toBe(413);
    expect(await messageOf(large)).toMatch(/^PAYLOAD_TOO_LARGE/);
  });
});

describe('idempotency keys', () => {
  const pay = (body: object) => standin.request('/test/pay', { method: 'POST', token: standin.token(), body: JSON.stringify(body) });

  test('a repeat with the same key and body answers the first answer without running again', async () => {
    const first = await pay({ idempotency_key: 'k-1', amount: 10 });
    const again = await pay({ idempotency_key: 'k-1', amount: 10 });
    expect(first.status).toBe(201);
    expect(again.status).toBe(201);
    expect(await again.json()).toEqual(await first.json());
    expect(calls).toBe(1);
  });

  test('the same key with another body is refused; a missing key is refused', async () => {
    await pay({ idempotency_key: 'k-2', amount: 10 });
    const reused = await pay({ idempotency_key: 'k-2', amount: 11 });
    expect(reused.status).toBe(422);
    expect(await messageOf(reused)).toMatch(/^IDEMPOTENCY_KEY_REUSED/);
    expect(await messageOf(await pay({ amount: 10 }))).toBe('IDEMPOTENCY_KEY_REQUIRED: idempotency_key');
  });

  test('the same body in another field order and spacing is the same request', async () => {
    const first = await pay({ idempotency_key: 'k-3', amount: 10, note: { b: 1, a: 2 } });
    const reordered = await standin.request('/test/pay', { method: 'POST', token: standin.token(), body: '{ "note": {"a":2, "b":1}, "amount": 10, "idempotency_key": "k-3" }' });
    expect(reordered.status).toBe(201);
    expect(await reordered.json()).toEqual(await first.json());
  });

  test('a recorded key is answered whatever changed since; a new key meets every check', async () => {
    const operator = standin.addUser('operator', { can_sell: true });
    const till = standin.addRegister('Clé');
    const send = (key: string, headers: Record<string, string> = {}) =>
      standin.request('/test/pay', { method: 'POST', token: standin.token({ sub: operator }), headers: { 'X-Register': till.token, ...headers }, body: JSON.stringify({ idempotency_key: key, amount: 10 }) });
    const first = await send('k-4');
    expect(first.status).toBe(201);
    const answer = await first.json();
    standin.db.prepare("UPDATE establishments SET operating_status = 'locked' WHERE id = ?").run(standin.shop.establishmentId);
    standin.db.prepare('UPDATE memberships SET permissions = ? WHERE user_id = ?').run('{}', operator);
    try {
      // Locked shop and withdrawn right, then also a till below the minimum version.
      for (const headers of [{}, { 'X-Client-Version': '1.0.0' }] as Record<string, string>[]) {
        const replay = await send('k-4', headers);
        expect([replay.status, await replay.json()]).toEqual([201, answer]);
      }
      const fresh = await send('k-5');
      expect([fresh.status, await messageOf(fresh)]).toEqual([403, 'ESTABLISHMENT_INACTIVE']);
    } finally {
      standin.db.prepare("UPDATE establishments SET operating_status = 'active' WHERE id = ?").run(standin.shop.establishmentId);
    }
    const unrighted = await send('k-6');
    expect([unrighted.status, await messageOf(unrighted)]).toEqual([403, 'PERMISSION_DENIED: can_sell']);
    // A key is its till's own: another till sending it is not the same request.
    const otherTill = standin.addRegister('Autre');
    const elsewhere = await standin.request('/test/pay', { method: 'POST', token: standin.token(), headers: { 'X-Register': otherTill.token }, body: JSON.stringify({ idempotency_key: 'k-4', amount: 10 }) });
    expect(await messageOf(elsewhere)).toMatch(/^IDEMPOTENCY_KEY_REUSED/);
  });
});

test('unknown paths and methods answer in the error shape', async () => {
  const missing = await standin.request('/nowhere');
  expect([missing.status, await messageOf(missing)]).toEqual([404, 'NOT_FOUND: /nowhere']);
  const wrongMethod = await standin.request('/health', { method: 'DELETE' });
  expect([wrongMethod.status, await messageOf(wrongMethod)]).toEqual([405, 'METHOD_NOT_ALLOWED']);
});
