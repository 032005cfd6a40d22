import { vi } from 'vitest';

// As the fake host's platform, save that its fetch is real: a file is read from its signed address
// on the test's loopback service, with no session token.
vi.mock('../../platform', async () => {
  const host = (await import('./fake-host')).fakeHost;
  const fetchOverLoopback = async (url: string) => {
    const reply = await fetch(url);
    return { status: reply.status, statusText: reply.statusText, url, headers: [...reply.headers], body: new Uint8Array(await reply.arrayBuffer()) };
  };
  return { platform: new Proxy(host.platform, { get: (target, key) => (key === 'fetch' ? fetchOverLoopback : Reflect.get(target, key)) }) };
});

export { fakeHost } from './fake-host';
