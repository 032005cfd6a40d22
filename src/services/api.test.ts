import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';

vi.mock('./managed-reload.ts', () => ({ managedReload: vi.fn(), isManagedReloadPending: () => false }));

const { apiFetch, apiFetchUnguarded, sessionEnd, shopLocked, tokenRenewed, updateRequired } = await import('./api.ts');
const { diagnostics, startDiagnostics } = await import('./diagnostics.service.ts');
const { connectivity } = await import('./connectivity.service.ts');
const { managedReload } = await import('./managed-reload.ts');
const { takenOverNote, clearTakenOverNote } = await import('./register-takeover.ts');

/** A real loopback server that answers what the test planned and records what it received. */
interface Planned {
  status: number;
  body?: string;
  headers?: Record<string, string>;
}
let planned: Planned = { status: 200 };
let received: IncomingHttpHeaders[] = [];
let server: Server;
let base = '';

beforeAll(async () => {
  server = createServer((request, response) => {
    received.push(request.headers);
    response.writeHead(planned.status, { 'Content-Type': 'application/json', ...planned.headers });
    response.end(planned.body ?? '');
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(() => new Promise((resolve) => server.close(resolve)));

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  planned = { status: 200 };
  received = [];
  sessionEnd.reset();
  clearTakenOverNote();
  startDiagnostics('fr');
  vi.mocked(managedReload).mockClear();
});

const seconds = () => Math.floor(Date.now() / 1000);
function token(claims: Record<string, unknown>): string {
  const encode = (value: object) => btoa(JSON.stringify(value)).replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_');
  return `${encode({ alg: 'HS256' })}.${encode(claims)}.signature`;
}
const bearer = (value: string) => ({ headers: { Authorization: `Bearer ${value}` } });
const error = (status: number, message?: string): Planned => ({ status, body: message === undefined ? '' : JSON.stringify({ message }) });
const startTraining = (trainingToken: string) =>
  sessionStorage.setItem('tarvo.caisse.training', JSON.stringify({ token: trainingToken, supervisorName: 'Camille', sessionId: 's-1' }));

describe('added headers', () => {
  test.for([
    ['no register token, version unknown', null, '…', { version: false, register: false }],
    ['no register token, version known', null, '1.114.0', { version: true, register: false }],
    ['register token stored', 'register-token-1', '1.114.0', { version: true, register: true }],
    ['register token stored, version unknown', 'register-token-1', '…', { version: false, register: true }],
  ] as const)('%s', async ([, registerToken, version, expected]) => {
    if (registerToken) localStorage.setItem('tarvo.caisse.registerToken', registerToken);
    diagnostics.updateContext({ version });
    await apiFetch(`${base}/x`, { headers: { 'X-Register': 'caller-value', 'X-Trace': 'kept' } });
    const headers = received[0]!;
    expect(headers['x-client-version']).toBe(expected.version ? version : undefined);
    expect(headers['x-register']).toBe(expected.register ? registerToken : 'caller-value');
    expect(headers['x-client-time'] !== undefined).toBe(expected.register);
    if (expected.register) expect(headers['x-client-time']).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(headers['x-trace']).toBe('kept');
  });
});

describe('token renewal', () => {
  const sent = token({ sub: 'u1', establishmentId: 'e1', iat: 1000, exp: seconds() + 600 });
  test.for([
    ['a newer iat is adopted', { iat: 1001, exp: seconds() + 3600 }, true],
    ['the same iat is ignored', { iat: 1000, exp: seconds() + 3600 }, false],
    ['an older iat is ignored', { iat: 999, exp: seconds() + 3600 }, false],
    ['an expired token is ignored', { iat: 1001, exp: seconds() - 1 }, false],
    ['a token without iat is ignored', { exp: seconds() + 3600 }, false],
  ] as const)('%s', async ([, claims, adopted]) => {
    sessionStorage.setItem('jwt', sent);
    const renewed = token({ sub: 'u1', establishmentId: 'e1', ...claims });
    const heard = vi.fn();
    const stop = tokenRenewed.subscribe(heard);
    planned = { status: 200, headers: { 'X-Session-Token': renewed } };
    await apiFetch(`${base}/x`, bearer(sent));
    stop();
    expect(sessionStorage.getItem('jwt')).toBe(adopted ? renewed : sent);
    expect(heard).toHaveBeenCalledTimes(adopted ? 1 : 0);
  });

  test('a renewal for a token that is no longer current is ignored', async () => {
    sessionStorage.setItem('jwt', 'someone-else');
    planned = { status: 200, headers: { 'X-Session-Token': token({ iat: 2000, exp: seconds() + 3600 }) } };
    await apiFetch(`${base}/x`, bearer(sent));
    expect(sessionStorage.getItem('jwt')).toBe('someone-else');
  });

  test('during training the training record takes the renewed token', async () => {
    sessionStorage.setItem('jwt', 'real');
    startTraining(sent);
    const renewed = token({ iat: 1001, exp: seconds() + 3600 });
    planned = { status: 200, headers: { 'X-Session-Token': renewed } };
    await apiFetch(`${base}/x`, bearer(sent));
    expect(JSON.parse(sessionStorage.getItem('tarvo.caisse.training')!).token).toBe(renewed);
    expect(sessionStorage.getItem('jwt')).toBe('real');
  });
});

describe('session end on 401', () => {
  test.for([
    ['SESSION_EXPIRED', 'expired'],
    ['Unauthorized', 'expired'],
    [undefined, 'expired'],
    ['', 'expired'],
    ['ACCOUNT_DISABLED', 'account_gone'],
    ['ACCOUNT_NOT_FOUND', 'account_gone'],
    ['ESTABLISHMENT_ACCESS_REVOKED', 'account_gone'],
    ['PIN_INVALID', null],
  ] as const)('%j -> %s', async ([message, reason]) => {
    sessionStorage.setItem('jwt', 'current');
    planned = error(401, message);
    await apiFetch(`${base}/x`, bearer('current'));
    expect(sessionEnd.get()).toBe(reason);
  });

  test('an answer to an old token changes nothing, and the first reason wins', async () => {
    sessionStorage.setItem('jwt', 'current');
    planned = error(401, 'SESSION_EXPIRED');
    await apiFetch(`${base}/x`, bearer('old'));
    expect(sessionEnd.get()).toBeNull();
    await apiFetch(`${base}/x`, bearer('current'));
    planned = error(401, 'ACCOUNT_DISABLED');
    await apiFetch(`${base}/x`, bearer('current'));
    expect(sessionEnd.get()).toBe('expired');
  });
});

describe('process-wide signals', () => {
  test('update required fires once, and a late listener hears it at once', async () => {
    const early = vi.fn();
    updateRequired.subscribe(early);
    planned = error(426, 'TILL_VERSION_UNSUPPORTED: minimum 1.120.0');
    await apiFetch(`${base}/x`);
    await apiFetch(`${base}/x`);
    expect(early).toHaveBeenCalledTimes(1);
    const late = vi.fn();
    updateRequired.subscribe(late);
    expect(late).toHaveBeenCalledTimes(1);
  });

  test('a 403 shop lock fires the shop-locked event on its code prefix only', async () => {
    const heard = vi.fn();
    const stop = shopLocked.subscribe(heard);
    planned = error(403, 'ESTABLISHMENT_INACTIVE: since 2026-12-01');
    await apiFetch(`${base}/x`);
    planned = error(403, 'PERMISSION_DENIED: ESTABLISHMENT_INACTIVE');
    await apiFetch(`${base}/x`);
    stop();
    expect(heard).toHaveBeenCalledTimes(1);
  });
});

describe('register taken over', () => {
  test('409 REGISTER_TAKEN_OVER forgets the register that was sent and keeps its label in the note', async () => {
    localStorage.setItem('tarvo.caisse.registerToken', 'register-a');
    localStorage.setItem('tarvo.caisse.resident', JSON.stringify({ secret: 's', userId: 'u' }));
    localStorage.setItem('tarvo.caisse.terminalLabel', 'Caisse 2');
    planned = error(409, 'REGISTER_TAKEN_OVER');
    await apiFetch(`${base}/x`);
    expect(localStorage.getItem('tarvo.caisse.registerToken')).toBeNull();
    expect(localStorage.getItem('tarvo.caisse.resident')).toBeNull();
    expect(localStorage.getItem('tarvo.caisse.terminalLabel')).toBeNull();
    expect(takenOverNote()).toEqual({ label: 'Caisse 2' });
  });

  test('without a register token sent, or once another one is stored, nothing is forgotten', async () => {
    planned = error(409, 'REGISTER_TAKEN_OVER');
    await apiFetch(`${base}/x`);
    expect(takenOverNote()).toBeNull();

    localStorage.setItem('tarvo.caisse.registerToken', 'register-a');
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const slowServer = createServer(async (_request, response) => {
      await gate;
      response.writeHead(409).end(JSON.stringify({ message: 'REGISTER_TAKEN_OVER' }));
    });
    await new Promise<void>((resolve) => slowServer.listen(0, '127.0.0.1', resolve));
    const pending = apiFetch(`http://127.0.0.1:${(slowServer.address() as AddressInfo).port}/x`);
    await new Promise((resolve) => setTimeout(resolve, 50));
    localStorage.setItem('tarvo.caisse.registerToken', 'register-b');
    release();
    await pending;
    slowServer.close();
    expect(localStorage.getItem('tarvo.caisse.registerToken')).toBe('register-b');
    expect(takenOverNote()).toBeNull();
  });
});

describe('training', () => {
  test('a request with the real token during training is refused before it is sent', async () => {
    sessionStorage.setItem('jwt', 'real-token');
    startTraining('training-token');
    await expect(apiFetch(`${base}/x`, bearer('real-token'))).rejects.toThrow('TRAINING_REAL_TOKEN_REFUSED');
    expect(received).toHaveLength(0);
    await apiFetchUnguarded(`${base}/training/leave`, bearer('real-token'));
    expect(received).toHaveLength(1);
  });

  test('a training end code ends the session once, even for two failing requests', async () => {
    sessionStorage.setItem('jwt', 'real-token');
    startTraining('training-token');
    sessionStorage.setItem('tarvo.caisse.training.exercise', 'first-sale');
    planned = error(403, 'TRAINING_TWIN_RETIRED');
    await Promise.all([apiFetch(`${base}/x`, bearer('training-token')), apiFetch(`${base}/y`, bearer('training-token'))]);
    expect(managedReload).toHaveBeenCalledTimes(1);
    expect(sessionStorage.getItem('tarvo.caisse.training')).toBeNull();
    expect(sessionStorage.getItem('tarvo.caisse.training.exercise')).toBeNull();
    expect(JSON.parse(sessionStorage.getItem('tarvo.caisse.training.returned')!)).toEqual({ how: 'ended', sessionId: 's-1' });
    expect(sessionEnd.get()).toBeNull();
  });
});

describe('diagnostics and connectivity feeds', () => {
  test('each exchange is logged with its query values masked and a failed body masked', async () => {
    planned = error(422, 'CUSTOMER_INVALID: jeanne@exemple.fr');
    await apiFetch(`${base}/customers?q=dupont&limit=20`, { method: 'post' });
    expect(diagnostics.entries().at(-1)).toMatchObject({
      kind: 'request',
      method: 'POST',
      path: '/customers?q=•&limit=•',
      status: 422,
      body: '{"message":"CUSTOMER_INVALID: [email]"}',
    });
  });

  test('no answer at all: status 0 in the log, a connectivity failure from the start time, the error re-thrown', async () => {
    const failure = vi.spyOn(connectivity, 'reportFailure');
    const before = Date.now();
    await expect(apiFetch('http://127.0.0.1:1/unreachable')).rejects.toBeInstanceOf(TypeError);
    expect(diagnostics.entries().at(-1)).toMatchObject({ kind: 'request', status: 0, path: '/unreachable' });
    expect(failure).toHaveBeenCalledTimes(1);
    expect(failure.mock.calls[0]![0]).toBeGreaterThanOrEqual(before);
    connectivity.reportSuccess();
    failure.mockRestore();
  });
});
