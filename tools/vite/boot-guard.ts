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

const MARKER = /<!-- boot-guard:[^>]*-->/;

/** Puts the boot guard where the till page (`tillPage`, an absolute path) marks it, first in its head. */
export function bootGuard(tillPage: string): Plugin {
  return {
    name: 'tarvo-boot-guard',
    transformIndexHtml: {
      order: 'pre',
      handler(html, context) {
        if (context.filename !== tillPage) return html;
        if (!MARKER.test(html)) throw new Error('index.html has no <!-- boot-guard: ... --> marker in its head');
        return html.replace(MARKER, bootGuardScripts());
      },
    },
  };
}
