import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';

/** Where the PDF preview asks for the standard fonts a document names without embedding them. */
export const PDF_FONTS_PATH = '/pdf-fonts/';

const FONT_FILE = /\.(pfb|ttf)$|^LICENSE_/;

/** The renderer's own standard fonts, so they always match the installed renderer. */
function standardFontsDir(): string {
  const require = createRequire(import.meta.url);
  return join(dirname(require.resolve('pdfjs-dist/package.json')), 'standard_fonts');
}

/** The fonts and their licence texts, by file name. */
export function standardFontFiles(folder = standardFontsDir()): string[] {
  return readdirSync(folder).filter((name) => FONT_FILE.test(name)).sort();
}

/** Serves the standard fonts under `/pdf-fonts/` in development and puts them there in a build. */
export function pdfStandardFonts(folder = standardFontsDir()): Plugin {
  const files = standardFontFiles(folder);
  return {
    name: 'tarvo-pdf-fonts',
    configureServer(server) {
      server.middlewares.use(PDF_FONTS_PATH, (request, response, next) => {
        const name = decodeURIComponent((request.url ?? '').replace(/^\//, '').split('?')[0]!);
        if (!files.includes(name)) return next();
        response.setHeader('Content-Type', name.endsWith('.ttf') ? 'font/ttf' : 'application/octet-stream');
        response.end(readFileSync(join(folder, name)));
      });
    },
    generateBundle() {
      for (const name of files) {
        this.emitFile({ type: 'asset', fileName: `${PDF_FONTS_PATH.slice(1)}${name}`, source: readFileSync(join(folder, name)) });
      }
    },
  };
}
