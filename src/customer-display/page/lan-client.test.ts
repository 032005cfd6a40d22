import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DisplayToTillMessage } from '../protocol';
import { createDeviceStorage } from './device-storage';
import { DISPLAY_KEY_STORAGE } from './display-key';
import { createDisplayLanClient, newClientId, type EventStreamLike, type LanEnvironment } from './lan-client';

const KEY = 'K'.repeat(32);
const CLIENT = 'a1'.repeat(12);

/** A LAN server the test answers: each `/send` but `hello` takes the next status of the queue; `/ping` answers one status. */
function fakeServer(sendStatuses: (number | 'network')[], pingStatus = 204) {
  const streams: (EventStreamLike & { url: string; closed: boolean })[] = [];
  const sends: DisplayToTillMessage[] = [];
  const pings: string[] = [];
  const values = new Map<string, string>([[DISPLAY_KEY_STORAGE, KEY]]);
  const storage = createDeviceStorage(
    () =>
      ({
        getItem: (key: string) => values.get(key) ?? null,
        setItem: (key: string, value: string) => void values.set(key, value),
        removeItem: (key: string) => void values.delete(key),
      }) as Storage,
  );
  let hidden: (value: boolean) => void = () => undefined;
  const env: LanEnvironment = {
    openStream(url) {
      const stream = { url, closed: false, onopen: null, onmessage: null, onerror: null, close: () => void (stream.closed = true) };
      streams.push(stream);
      return stream;
    },
    async request(url, init) {
      if (url.startsWith('/ping')) {
        pings.push(url);
        return pingStatus;
      }
      const message = JSON.parse(init.body!) as DisplayToTillMessage;
      sends.push(message);
      if (message.type === 'hello') return 204;
      const status = sendStatuses.shift() ?? 204;
      if (status === 'network') throw new TypeError('Failed to fetch');
      return status;
    },
    random: () => 0.5,
    randomBytes: (count) => new Uint8Array(count),
    onWake: () => () => undefined,
    onHidden(handler) {
      hidden = handler;
      return () => undefined;
    },
    storage,
  };
  return { env, streams, sends, pings, values, setHidden: (value: boolean) => hidden(value) };
}

const choice: DisplayToTillMessage = { v: 1, type: 'receipt-choice', doneId: 'sale-T-1', mode: 'print' };
const draft: DisplayToTillMessage = { v: 1, type: 'self-entry-cancel', entryId: 'self-entry-1' };
const presence: DisplayToTillMessage = { v: 1, type: 'presence' };

async function openClient(statuses: (number | 'network')[], pingStatus?: number) {
  const server = fakeServer(statuses, pingStatus);
  const client = createDisplayLanClient(KEY, CLIENT, server.env);
  server.streams[0]!.onopen!();
  await vi.advanceTimersByTimeAsync(0);
  server.sends.length = 0; // the hello
  return { ...server, client };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the LAN link', () => {
  it('opens the stream with the key and the client id, says hello and hands on till messages', async () => {
    const server = fakeServer([]);
    const client = createDisplayLanClient(KEY, CLIENT, server.env);
    const heard: unknown[] = [];
    client.subscribe((message) => heard.push(message));
    expect(server.streams[0]!.url).toBe(`/events?k=${KEY}&c=${CLIENT}`);
    expect(client.state()).toBe('connecting');
    server.streams[0]!.onopen!();
    await vi.advanceTimersByTimeAsync(0);
    expect(client.state()).toBe('open');
    expect(server.sends).toEqual([{ v: 1, type: 'hello' }]);
    for (const data of ['{"v":1,"type":"snapshot","seq":1}', 'not json', '[]', '{"type":3}', '5']) server.streams[0]!.onmessage!({ data });
    expect(heard).toEqual([{ v: 1, type: 'snapshot', seq: 1 }]);
  });

  it.each([
    // message, statuses of /send, sends made, pings, final state
    ['an answer accepted', choice, [204], 1, 0, 'open'],
    ['an answer refused as unauthorised', choice, [401], 1, 0, 'revoked'],
    ['an answer lost twice then accepted', choice, ['network', 503, 204], 3, 0, 'open'],
    ['an answer answered 503 three times', choice, [503, 503, 503], 3, 0, 'open'],
    ['an answer timed out then accepted', draft, [408, 204], 2, 0, 'open'],
    ['an answer refused as malformed', choice, [400], 1, 1, 'open'],
    ['an answer refused as forbidden', choice, [403], 1, 1, 'open'],
    ['presence lost', presence, [503], 1, 0, 'open'],
    ['presence refused', presence, [400], 1, 0, 'open'],
  ] as const)('%s', async (_, message, statuses, sends, pings, state) => {
    const server = await openClient([...statuses]);
    server.client.post(message);
    await vi.advanceTimersByTimeAsync(5000);
    expect(server.sends).toHaveLength(sends);
    expect(server.sends.every((sent) => sent.type === message.type)).toBe(true);
    expect(server.pings).toHaveLength(pings);
    expect(server.client.state()).toBe(state);
  });

  it('retries 1 s apart, and not while the page is hidden', async () => {
    const server = await openClient([503, 503]);
    server.client.post(choice);
    await vi.advanceTimersByTimeAsync(999);
    expect(server.sends).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(server.sends).toHaveLength(2);
    server.setHidden(true);
    await vi.advanceTimersByTimeAsync(5000);
    expect(server.sends).toHaveLength(2);
  });

  it('takes two failed first sends in a row for a stale stream: down, a ping, a reconnect after 3 to 4 s', async () => {
    const server = await openClient(['network', 'network']);
    server.client.post(presence);
    await vi.advanceTimersByTimeAsync(0);
    expect(server.client.state()).toBe('open');
    server.client.post(presence);
    await vi.advanceTimersByTimeAsync(0);
    expect(server.client.state()).toBe('down');
    expect(server.streams[0]!.closed).toBe(true);
    expect(server.pings).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(3499);
    expect(server.streams).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(server.streams).toHaveLength(2);
    expect(server.client.state()).toBe('connecting');
  });

  it('a stream error whose ping answers 401 revokes the key and forgets it', async () => {
    const server = await openClient([], 401);
    const states: string[] = [];
    server.client.onState((state) => states.push(state));
    server.streams[0]!.onerror!();
    await vi.advanceTimersByTimeAsync(0);
    expect(states).toEqual(['down', 'revoked']);
    expect(server.values.has(DISPLAY_KEY_STORAGE)).toBe(false);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(server.streams).toHaveLength(1);
    server.client.post(choice);
    expect(server.sends).toHaveLength(0);
  });

  it('stops everything once closed', async () => {
    const server = await openClient([503]);
    server.client.post(choice);
    server.client.close();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(server.sends).toHaveLength(1);
    expect(server.streams[0]!.closed).toBe(true);
  });

  it('draws a client id of 24 lower-case hex digits', () => {
    expect(newClientId(new Uint8Array([0, 1, 15, 16, 171, 205, 239, 255, 9, 10, 11, 12]))).toBe('00010f10abcdefff090a0b0c');
  });
});
