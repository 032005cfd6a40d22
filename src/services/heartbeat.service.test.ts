import { afterEach, beforeEach, expect, test, vi } from 'vitest';

vi.mock('./api-base.ts', () => ({ apiBase: 'http://127.0.0.1:9' }));
const { startHeartbeat, HEARTBEAT_EVERY_MS } = await import('./heartbeat.service.ts');
const { updateRequired } = await import('./api.ts');

const sent = vi.fn<(url: string, init?: RequestInit) => Promise<Response>>(() => Promise.resolve(new Response(null, { status: 204 })));

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('fetch', sent);
  localStorage.clear();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

test('beats every minute with the register token, silent without one and for good once an update is required', async () => {
  startHeartbeat();
  startHeartbeat();
  await vi.advanceTimersByTimeAsync(HEARTBEAT_EVERY_MS);
  expect(sent).not.toHaveBeenCalled();

  localStorage.setItem('tarvo.caisse.registerToken', 'reg');
  await vi.advanceTimersByTimeAsync(HEARTBEAT_EVERY_MS - 1);
  expect(sent).not.toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(1);
  expect(sent).toHaveBeenCalledTimes(1);
  const [url, init] = sent.mock.calls[0]!;
  expect(url).toBe('http://127.0.0.1:9/terminals/heartbeat');
  expect(new Headers(init?.headers).get('Authorization')).toBe('Bearer reg');
  expect(new Headers(init?.headers).get('X-Register')).toBe('reg');

  updateRequired.set(true);
  await vi.advanceTimersByTimeAsync(HEARTBEAT_EVERY_MS * 3);
  expect(sent).toHaveBeenCalledTimes(1);
});
