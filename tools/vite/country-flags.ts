import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';

/** Where the pages find a country's flag: `/flags/<code>.svg`, the code in lower case. */
export const FLAGS_PATH = '/flags/';
const LICENCE = 'LICENSE.txt';

/** The flag package, pinned by the lock file: its 4:3 pictures and its list of countries. */
function flagPackageDir(): string {
  const require = createRequire(import.meta.url);
  return dirname(require.resolve('flag-icons/package.json'));
}

/**
 * The flag files of the countries of ISO 3166-1, as the package lists them; its regions, unions
 * and placeholder pictures stay out.
 */
export function countryFlagFiles(packageDir = flagPackageDir()): string[] {
  const countries = JSON.parse(readFileSync(join(packageDir, 'country.json'), 'utf8')) as { code: string; iso: boolean }[];
  return countries
    .filter((country) => country.iso === true && /^[a-z]{2}$/.test(country.code) && existsSync(join(packageDir, 'flags', '4x3', `${country.code}.svg`)))
    .map((country) => `${country.code}.svg`)
    .sort();
}

/** Serves the flags under `/flags/` in development and puts them there, with their licence, in a build. */
export function countryFlags(packageDir = flagPackageDir()): Plugin {
  const files = countryFlagFiles(packageDir);
  const pathOf = (name: string) => join(packageDir, 'flags', '4x3', name);
  return {
    name: 'tarvo-country-flags',
    configureServer(server) {
      server.middlewares.use(FLAGS_PATH, (request, response, next) => {
        const name = (request.url ?? '').replace(/^\//, '').split('?')[0]!;
        if (!files.includes(name)) return next();
        response.setHeader('Content-Type', 'image/svg+xml');
        response.end(readFileSync(pathOf(name)));
      });
    },
    generateBundle() {
      const folder = FLAGS_PATH.slice(1);
      for (const name of files) this.emitFile({ type: 'asset', fileName: `${folder}${name}`, source: readFileSync(pathOf(name)) });
      this.emitFile({ type: 'asset', fileName: `${folder}${LICENCE}`, source: readFileSync(join(packageDir, 'LICENSE')) });
    },
  };
}
