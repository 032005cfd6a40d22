import { afterAll, beforeAll, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';

let standin: RunningStandin;
let clock = Date.now();
beforeAll(async () => {
  standin = await startStandin({ settings: { documentLinkSeconds: 60 }, now: () => new Date(clock) });
});
afterAll(() => standin.close());

const publish = (bytes = Buffer.from('%PDF-1.4 test')) =>
  standin.app.services.documents.publish({ bytes, contentType: 'application/pdf', fileName: 'T-000001.pdf' });

test('a signed address serves its file to anyone holding it until it expires, then answers gone', async () => {
  const url = publish();
  expect(url).toMatch(/^http:\/\/localhost:\d+\/files\/[A-Za-z0-9_-]{43}$/);
  const fetched = await fetch(url, { headers: { Origin: 'http://localhost:5173' } });
  expect(fetched.status).toBe(200);
  expect(fetched.headers.get('content-type')).toBe('application/pdf');
  expect(fetched.headers.get('content-disposition')).toBe("inline; filename*=UTF-8''T-000001.pdf");
  expect(fetched.headers.get('access-control-allow-origin')).toBe('http://localhost:5173');
  expect(Buffer.from(await fetched.arrayBuffer()).toString()).toBe('%PDF-1.4 test');
  // Fetched again while valid: an address is not used up by one download.
  expect((await fetch(url)).status).toBe(200);

  clock += 61_000;
  expect([(await fetch(url)).status, await (await fetch(url)).json()]).toEqual([410, { message: 'SIGNED_FILE_EXPIRED' }]);
  // Long expired, it is forgotten like any address never given.
  clock += 60_000;
  publish();
  expect((await fetch(url)).status).toBe(404);
});

test('nothing but a live address is served', async () => {
  const url = publish();
  const origin = new URL(url).origin;
  const token = new URL(url).pathname.split('/').pop()!;
  const cases: [string, RequestInit, number][] = [
    // One character changed (never to itself: the token may well end in "A").
    [`${origin}/files/${token.slice(0, -1)}${token.endsWith('A') ? 'B' : 'A'}`, {}, 404],
    [`${origin}/files/${'x'.repeat(43)}`, {}, 404],
    [`${origin}/files/${token}/../${token}x`, {}, 404],
    [`${origin}/`, {}, 404],
    [`${origin}/sales/precheck`, {}, 404],
    [url, { method: 'POST', body: '{}' }, 404],
    [url, { method: 'DELETE' }, 404],
  ];
  for (const [address, init, status] of cases) expect([address, (await fetch(address, init)).status]).toEqual([address, status]);
  // A bearer token is neither needed nor looked at.
  expect((await fetch(url, { headers: { Authorization: 'Bearer nonsense' } })).status).toBe(200);
});

test('a file read when fetched is served while it lives on, and an address may outlive the usual lifetime', async () => {
  let file: Buffer | null = Buffer.from('%PDF-1.4 lazy');
  const url = standin.app.services.documents.publish({ bytes: () => file, contentType: 'application/pdf', fileName: 'notice.pdf' }, 3600);
  clock += 61_000;
  expect(Buffer.from(await (await fetch(url)).arrayBuffer()).toString()).toBe('%PDF-1.4 lazy');
  file = null;
  expect([(await fetch(url)).status, await (await fetch(url)).json()]).toEqual([404, { message: 'SIGNED_FILE_NOT_FOUND' }]);
  clock += 3600_000;
  expect((await fetch(url)).status).toBe(410);

  const broken = standin.app.services.documents.publish({ bytes: () => { throw new Error('no such sale'); }, contentType: 'application/pdf', fileName: 'x.pdf' });
  expect((await fetch(broken)).status).toBe(500);
  expect((await fetch(publish())).status).toBe(200);
});
