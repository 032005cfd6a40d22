import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { afterAll, afterEach, expect, test } from 'vitest';
import { requireApiBase } from './api-base.ts';

const root = mkdtempSync(join(tmpdir(), 'tarvo-api-base-'));
writeFileSync(join(root, 'index.html'), '<script type="module">console.log(import.meta.env.VITE_TARVO_API_BASE)</script>');
afterAll(() => rmSync(root, { recursive: true, force: true }));
afterEach(() => {
  delete process.env.VITE_TARVO_API_BASE;
});

const buildIn = (mode: string) =>
  build({ root, mode, configFile: false, logLevel: 'silent', plugins: [requireApiBase()], build: { write: false } });

test('a production build without the service address is refused', async () => {
  await expect(buildIn('production')).rejects.toThrow(/VITE_TARVO_API_BASE is not set/);
});

test('a production build with the address, or a development build, goes through', async () => {
  process.env.VITE_TARVO_API_BASE = 'https://service.example';
  await expect(buildIn('production')).resolves.toBeDefined();
  delete process.env.VITE_TARVO_API_BASE;
  await expect(buildIn('development')).resolves.toBeDefined();
});
