import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { openChangeStream, readEvents } from '../testing/events.ts';
import { releaseFolderOf } from './releases.ts';

let standin: RunningStandin | undefined;
afterEach(async () => {
  await standin?.close();
  standin = undefined;
});

const manifest = { version: '1.115.0', notes: '• Tickets : plus rapides', platforms: {} };
const archive = Buffer.from([0x1f, 0x8b, 0x08, 0x00, 0xff, 0x00, 0x2e]);

// A stand-in whose release folder holds a manifest, a history and an archive.
async function withReleases(settings: Parameters<typeof startStandin>[0] = {}) {
  standin = await startStandin(settings);
  const folder = releaseFolderOf(standin.settings);
  mkdirSync(join(folder, 'old'), { recursive: true });
  writeFileSync(join(folder, 'latest.json'), JSON.stringify(manifest));
  writeFileSync(join(folder, 'history.json'), JSON.stringify({ versions: [] }));
  writeFileSync(join(folder, 'tarvo-1.115.0-linux-x86_64.tar.gz'), archive);
  writeFileSync(join(standin.settings.dataDir, 'outside.json'), '{}');
  return standin;
}

describe('release folder', () => {
  test('serves the manifest and the archive with their types and sizes', async () => {
    const { url } = await withReleases();
    const latest = await fetch(`${url}/caisse/latest.json`);
    expect(latest.status).toBe(200);
    expect(latest.headers.get('content-type')).toMatch(/^application\/json/);
    expect(await latest.json()).toEqual(manifest);

    const download = await fetch(`${url}/caisse/tarvo-1.115.0-linux-x86_64.tar.gz`);
    expect(download.headers.get('content-type')).toBe('application/gzip');
    expect(download.headers.get('content-length')).toBe(String(archive.length));
    expect(Buffer.from(await download.arrayBuffer())).toEqual(archive);
  });

  test.for([
    ['an unpublished file', 'latest-1.116.0.json'],
    ['a folder', 'old'],
    ['a file outside the folder', '..%2Foutside.json'],
    ['a hidden name', '.latest.json'],
  ])('%s is not found', async ([, name]) => {
    const { url } = await withReleases();
    const response = await fetch(`${url}/caisse/${name}`);
    expect(response.status).toBe(404);
    expect(await response.json()).toMatchObject({ message: expect.stringMatching(/^NOT_FOUND/) });
  });

  test('a till refused for its version still reaches its update', async () => {
    const { url } = await withReleases({ settings: { minimumClientVersion: '1.115.0' } });
    const headers = { 'X-Client-Version': '1.114.0' };
    expect((await fetch(`${url}/caisse/latest.json`, { headers })).status).toBe(200);
    expect((await fetch(`${url}/health`, { headers })).status).toBe(426);
  });
});

describe('update notice route', () => {
  test('is closed unless test routes are on', async () => {
    standin = await startStandin();
    expect((await standin.request('/testing/app-update', { method: 'POST' })).status).toBe(404);
  });

  test('tells every connected till to check for an update', async () => {
    standin = await startStandin({ settings: { testRoutes: true } });
    const stream = await openChangeStream(standin);
    const events = readEvents(stream, 1);
    expect((await standin.request('/testing/app-update', { method: 'POST' })).status).toBe(204);
    expect(await events).toEqual([{ v: 1, scope: 'platform', kind: 'app_update.available' }]);
  });
});
