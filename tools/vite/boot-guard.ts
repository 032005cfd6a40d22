import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin } from 'vite';

const GUARD_DIR = join(import.meta.dirname, '..', '..', 'src', 'boot-guard');

/**
 * The two classic scripts that must run before the till's module entry: the `Iterator` global
 * and the boot-failure screen. Inline, so that they work when no other file could be loaded.
 */
export function bootGuardScripts(): string {
  return ['iterator-global.js', 'boot-failure.js']
    .map((file) => `<script>${readFileSync(join(GUARD_DIR, file), 'utf8').trim()}</script>`)
    .join('\n    ');
}

/** Puts the boot guard first among the scripts of the till page's head. */
export function bootGuard(): Plugin {
  return {
    name: 'tarvo-boot-guard',
    transformIndexHtml: {
      order: 'pre',
      handler(html, context) {
        if (!context.filename.endsWith('/index.html')) return html;
        const charset = /<meta charset="[^"]*"\s*\/?>/i.exec(html);
        const at = charset ? charset.index + charset[0].length : html.indexOf('<head>') + '<head>'.length;
        return `${html.slice(0, at)}\n    ${bootGuardScripts()}${html.slice(at)}`;
      },
    },
  };
}
