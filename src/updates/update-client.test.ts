import { QueryClient } from '@tanstack/react-query';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import type { HostBridge, HostEvent } from '../platform/bridge';
import { createPlatform, type DownloadEvent } from '../platform';
import { startLoopbackService } from '../testing/loopback-service';
import { fetchReleaseHistory, releaseHistoryQuery } from './release-history.service';
import { checkForUpdate, type InstallProgress } from './update-client';

const release = (version: string) => ({ version, date: '2026-12-01', notes: `• Version ${version} : prête` });

// A desktop host whose updater answers `check` as told and plays `events` while it installs.
function desktopHost(check: () => unknown, events: DownloadEvent[] = [], install: () => void = () => undefined) {
  const listeners = new Map<number, { event: string; handler: (e: HostEvent<unknown>) => void }>();
  const commands: string[] = [];
  let next = 1;
  const bridge: HostBridge = {
    inHost: true,
    platform: 'linux',
    windowLabel: 'main',
    invoke: async (command, args = {}) => {
      commands.push(command);
      if (command === 'plugin:updater|check') return check();
      if (command === 'plugin:updater|download_and_install') {
        for (const payload of events) {
          for (const [id, l] of listeners) if (l.event === args.channel) l.handler({ event: l.event, id, payload });
        }
        install();
      }
      return null;
    },
    listen: async (event, handler) => {
      listeners.set(next, { event, handler: handler as (e: HostEvent<unknown>) => void });
      return next++;
    },
    unlisten: async (_event, id) => void listeners.delete(id),
    emit: async () => undefined,
    emitTo: async () => undefined,
  };
  return { platform: createPlatform(bridge), commands };
}

let releases: Awaited<ReturnType<typeof startLoopbackService>>;
let historyAnswer = { status: 200, body: { versions: ['1.111.0', '1.112.0', '1.113.0', '1.114.0', '1.115.0'].map(release) } as unknown };

beforeAll(async () => {
  releases = await startLoopbackService(() => historyAnswer);
});
afterAll(() => releases.close());

const offer = { version: '1.114.0', currentVersion: '1.112.0', date: null, body: '  • Tickets : plus rapides \n' };

describe('checkForUpdate', () => {
  test('offers the newer version with the notes of the versions in between, newest first', async () => {
    const pending = await checkForUpdate(desktopHost(() => offer).platform, releases.url);
    expect(pending).toMatchObject({ version: '1.114.0', currentVersion: '1.112.0', notes: '• Tickets : plus rapides' });
    expect(pending?.notesHistory.map((entry) => entry.version)).toEqual(['1.114.0', '1.113.0']);
    expect(releases.arrived.at(-1)).toMatchObject({ path: 'GET /history.json', authorization: undefined });
  });

  test('a manifest without a note and a history that fails still give the update', async () => {
    historyAnswer = { status: 503, body: { message: 'DOWN' } };
    try {
      const pending = await checkForUpdate(desktopHost(() => ({ ...offer, body: ' \n ' })).platform, releases.url);
      expect(pending).toMatchObject({ version: '1.114.0', notes: null, notesHistory: [] });
    } finally {
      historyAnswer = { status: 200, body: { versions: [release('1.113.0')] } };
    }
  });

  test('no newer version is null', async () => {
    expect(await checkForUpdate(desktopHost(() => null).platform, releases.url)).toBeNull();
  });

  test.for([
    ['a plain browser', () => createPlatform(undefined), 'NOT_IN_HOST'],
    ['no network', () => desktopHost(() => { throw new Error('UPDATE_NETWORK: unreachable'); }).platform, 'UPDATE_NETWORK'],
    ['a manifest without a version', () => desktopHost(() => ({ currentVersion: '1.112.0', body: '' })).platform, 'UPDATE_MANIFEST_INVALID'],
    ['an answer of another kind', () => desktopHost(() => 'yes').platform, 'UPDATE_MANIFEST_INVALID'],
  ] as const)('%s rejects', async ([, host, message]) => {
    await expect(checkForUpdate(host(), releases.url)).rejects.toThrow(message);
  });
});

describe('install', () => {
  async function installWith(events: DownloadEvent[], install?: () => void) {
    const host = desktopHost(() => offer, events, install);
    const pending = await checkForUpdate(host.platform, releases.url);
    const progress: InstallProgress[] = [];
    const done = pending!.install((value) => progress.push(value));
    return { host, progress, done };
  }

  test.for([
    [
      'a known size reports percentages, capped at 100',
      [{ event: 'Started', data: { contentLength: 300 } }, { event: 'Progress', data: { chunkLength: 100 } }, { event: 'Progress', data: { chunkLength: 250 } }, { event: 'Finished', data: {} }],
      [0, 33, 100, 100],
    ],
    [
      'an unknown size reports null until finished',
      [{ event: 'Started', data: {} }, { event: 'Progress', data: { chunkLength: 100 } }, { event: 'Finished', data: {} }],
      [null, null, 100],
    ],
    ['a zero size counts as unknown', [{ event: 'Started', data: { contentLength: 0 } }, { event: 'Progress', data: { chunkLength: 5 } }], [null, null]],
  ] as const)('%s, then restarts', async ([, events, expected]) => {
    const { host, progress, done } = await installWith([...events] as DownloadEvent[]);
    await done;
    expect(progress).toEqual(expected);
    expect(host.commands.slice(-2)).toEqual(['plugin:updater|download_and_install', 'plugin:process|restart']);
  });

  test('a failed install rejects and does not restart', async () => {
    const { host, done } = await installWith([], () => {
      throw new Error('UPDATE_SIGNATURE_INVALID');
    });
    await expect(done).rejects.toThrow('UPDATE_SIGNATURE_INVALID');
    expect(host.commands).not.toContain('plugin:process|restart');
  });
});

describe('fetchReleaseHistory', () => {
  test.for([
    ['an error status', { status: 404, body: { message: 'NOT_FOUND' } }],
    ['a body that is no history', { status: 200, body: 'nothing' }],
  ] as const)('%s gives none', async ([, answer]) => {
    historyAnswer = answer;
    expect(await fetchReleaseHistory(undefined, undefined, releases.url)).toEqual([]);
  });

  test('an unreachable server gives none', async () => {
    const closed = await startLoopbackService(() => ({ status: 200 }));
    await closed.close();
    expect(await fetchReleaseHistory('1.0.0', undefined, closed.url)).toEqual([]);
  });
});

test('the cached history is fresh for a day', async () => {
  historyAnswer = { status: 200, body: { versions: [release('1.114.0')] } };
  vi.useFakeTimers({ toFake: ['Date'] });
  try {
    const cache = new QueryClient();
    const asked = () => releases.arrived.filter((request) => request.path === 'GET /history.json').length;
    const before = asked();
    expect(await cache.fetchQuery(releaseHistoryQuery(releases.url))).toEqual([release('1.114.0')]);
    vi.advanceTimersByTime(24 * 60 * 60 * 1000 - 1000);
    await cache.fetchQuery(releaseHistoryQuery(releases.url));
    expect(asked()).toBe(before + 1);
    vi.advanceTimersByTime(2000);
    await cache.fetchQuery(releaseHistoryQuery(releases.url));
    expect(asked()).toBe(before + 2);
  } finally {
    vi.useRealTimers();
  }
});
