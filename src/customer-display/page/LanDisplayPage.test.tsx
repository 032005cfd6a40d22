import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createDeviceStorage } from './device-storage';
import type { EventStreamLike, LanEnvironment } from './lan-client';
import { LanDisplayPage } from './LanDisplayPage';

const KEY = 'K'.repeat(32);

function fakeEnvironment(pingStatus: () => number) {
  const streams: EventStreamLike[] = [];
  const env: LanEnvironment = {
    openStream() {
      const stream: EventStreamLike = { onopen: null, onmessage: null, onerror: null, close: () => undefined };
      streams.push(stream);
      return stream;
    },
    request: async (url) => (url.startsWith('/ping') ? pingStatus() : 204),
    random: () => 0,
    randomBytes: (count) => new Uint8Array(count),
    onWake: () => () => undefined,
    onHidden: () => () => undefined,
    storage: createDeviceStorage(),
  };
  return { env, streams };
}

const snapshot = JSON.stringify({
  v: 1,
  type: 'snapshot',
  seq: 1,
  snapshot: { shop: { name: 'Vélos Martin', logoUrl: null }, money: { currency: 'EUR', locale: 'fr', legalCountryCode: 'FR' }, screen: { type: 'idle' } },
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the LAN display page', () => {
  it('shows the reconnecting notice after 5 s down and drops it at the first message from the till', async () => {
    const { env, streams } = fakeEnvironment(() => 204);
    render(<LanDisplayPage initialKey={KEY} clientId="00" storage={env.storage} environment={env} />);
    await act(async () => streams[0]!.onopen!());
    await act(async () => streams[0]!.onerror!());
    await act(() => vi.advanceTimersByTimeAsync(4_999));
    expect(screen.queryByText('Reconnexion…')).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByText('Reconnexion…')).toBeTruthy();
    // The reconnect ran at 3 s; the till answers the fresh view's hello.
    expect(streams).toHaveLength(2);
    await act(async () => streams[1]!.onopen!());
    await act(async () => streams[1]!.onmessage!({ data: snapshot }));
    expect(screen.queryByText('Reconnexion…')).toBeNull();
    expect(screen.getByText('Bienvenue')).toBeTruthy();
  });

  it('returns to pairing once the key is revoked', async () => {
    const { env, streams } = fakeEnvironment(() => 401);
    env.storage.write('tarvo.display.key', KEY);
    render(<LanDisplayPage initialKey={KEY} clientId="00" storage={env.storage} environment={env} />);
    await act(async () => streams[0]!.onopen!());
    await act(async () => streams[0]!.onerror!());
    await act(() => vi.advanceTimersByTimeAsync(0));
    // In the device's own language: jsdom's browser speaks English.
    expect(screen.getByRole('heading', { name: 'Pair this device' })).toBeTruthy();
    expect(env.storage.read('tarvo.display.key')).toBeNull();
  });
});
