// First load of the till page against a bare React page with the same fonts:
//   npx tsx bench/first-load.ts   (after `npm run build`)
// Prints the gzip size of what each page loads before its first render and the median time
// from navigation to first render in headless Chromium.
import { readFileSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { gzipSync } from 'node:zlib';
import react from '@vitejs/plugin-react';
import { build } from 'vite';
import { launchChromium } from '../e2e/support/browser';

const root = new URL('..', import.meta.url).pathname;
const RUNS = 15;
const TYPES: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.svg': 'image/svg+xml', '.json': 'application/json' };

/** The scripts, style sheets and fonts a page's HTML asks for before anything runs. */
function firstLoad(dir: string, page: string) {
  const html = readFileSync(join(dir, page), 'utf8');
  const urls = [...html.matchAll(/<(?:script[^>]*\ssrc|link[^>]*\shref)="(\/[^"]+)"/g)].map((match) => match[1]!).filter((url) => /\.(js|css|woff2)$/.test(url));
  const sizes = { js: 0, css: 0, fonts: 0 };
  for (const url of urls) {
    const bytes = readFileSync(join(dir, url));
    const kind = url.endsWith('.js') ? 'js' : url.endsWith('.css') ? 'css' : 'fonts';
    sizes[kind] += kind === 'fonts' ? bytes.length : gzipSync(bytes, { level: 9 }).length;
  }
  return sizes;
}

function serve(dir: string): Promise<{ server: Server; origin: string }> {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname));
    const file = join(dir, path);
    if (!file.startsWith(dir) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(readFileSync(file));
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      resolve({ server, origin: `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}` });
    }),
  );
}

/** Navigation to first render of each page, in fresh contexts taken in turn so that both see the same load. */
async function medianFirstRenders(urls: readonly string[]): Promise<number[]> {
  const browser = await launchChromium();
  const times = urls.map((): number[] => []);
  try {
    for (let run = 0; run < RUNS; run += 1) {
      for (const [index, url] of urls.entries()) {
        const context = await browser.newContext();
        const page = await context.newPage();
        await page.goto(url);
        await page.waitForFunction(() => performance.getEntriesByName('tarvo:first-render').length > 0);
        times[index]!.push(await page.evaluate(() => performance.getEntriesByName('tarvo:first-render')[0]!.startTime));
        await context.close();
      }
    }
  } finally {
    await browser.close();
  }
  return times.map((list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)]!);
}

const floorDir = join(root, 'bench/.out/floor');
await build({
  root: join(root, 'bench/floor'),
  publicDir: join(root, 'public'),
  plugins: [react()],
  logLevel: 'error',
  build: { outDir: floorDir, emptyOutDir: true },
});

const pages = [
  { name: 'till page', dir: join(root, 'dist'), page: 'index.html' },
  { name: 'bare React floor', dir: floorDir, page: 'index.html' },
];
const kb = (bytes: number) => (bytes / 1024).toFixed(1);
const servers = await Promise.all(pages.map(({ dir }) => serve(dir)));
const medians = await medianFirstRenders(pages.map(({ page }, index) => `${servers[index]!.origin}/${page}`));
for (const { server } of servers) server.close();
const measured: { js: number; firstRender: number }[] = [];
for (const [index, { name, dir, page }] of pages.entries()) {
  const sizes = firstLoad(dir, page);
  const median = medians[index]!;
  measured.push({ js: sizes.js, firstRender: median });
  console.log(`${name}: JS ${kb(sizes.js)} KB gzip, CSS ${kb(sizes.css)} KB gzip, preloaded fonts ${kb(sizes.fonts)} KB; first render ${median.toFixed(1)} ms (median of ${RUNS}, taken in turn with the other page)`);
}
const [till, floor] = measured as [(typeof measured)[number], (typeof measured)[number]];
console.log(`till page against the floor: first-load JS ${kb(till.js)} KB gzip (${kb(till.js - floor.js)} KB more), first render ${(till.firstRender / floor.firstRender).toFixed(2)}×`);
