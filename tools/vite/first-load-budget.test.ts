import { randomBytes } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import type { Rollup } from 'vite';
import { firstLoadBudget, firstLoadScripts } from './first-load-budget.ts';

type Chunk = Partial<Rollup.OutputChunk> & { fileName: string };
const chunk = (fileName: string, fields: Partial<Rollup.OutputChunk> = {}): Chunk => ({ type: 'chunk', fileName, isEntry: false, imports: [], dynamicImports: [], code: '', ...fields });
// Code that gzip cannot shrink much: the budget is counted on compressed bytes.
const noise = (bytes: number) => randomBytes(bytes).toString('base64');

const bundle = (entryCode: string) =>
  Object.fromEntries(
    [
      chunk('index.js', { isEntry: true, facadeModuleId: '/r/index.html', imports: ['shared.js'], dynamicImports: ['screen.js'], code: entryCode }),
      chunk('shared.js', { imports: ['runtime.js'], code: noise(2_000) }),
      chunk('runtime.js', { code: 'runtime' }),
      chunk('screen.js', { imports: ['shared.js', 'library.js'], code: noise(50_000) }),
      chunk('library.js', { code: noise(50_000) }),
      chunk('display.js', { isEntry: true, facadeModuleId: '/r/customer-display.html', imports: ['shared.js'] }),
      { type: 'asset', fileName: 'index.css' },
    ].map((item) => [item.fileName, item]),
  ) as unknown as Rollup.OutputBundle;

function runBudget(limit: number, entryCode: string, isProduction: boolean): string | null {
  const plugin = firstLoadBudget('index.html', limit);
  (plugin.configResolved as (config: { isProduction: boolean }) => void)({ isProduction });
  const context = { error: (message: string) => { throw new Error(message); } };
  try {
    (plugin.generateBundle as (this: typeof context, options: unknown, bundle: Rollup.OutputBundle) => void).call(context, {}, bundle(entryCode));
    return null;
  } catch (error) {
    return (error as Error).message;
  }
}

describe('the first load budget', () => {
  it('counts the entry and what it imports statically, never what it fetches on demand', () => {
    expect(firstLoadScripts(bundle('entry'), 'index.html').map((script) => script.fileName)).toEqual(['index.js', 'shared.js', 'runtime.js']);
  });

  it.each([
    ['a first load under the limit', 10_000, 'entry', true, false],
    ['a screen pulled into the entry', 10_000, noise(20_000), true, true],
    // Under the test runner React comes in its development build.
    ['a build that does not ship', 10_000, noise(20_000), false, false],
  ])('%s', (_, limit, entryCode, isProduction, fails) => {
    const message = runBudget(limit, entryCode, isProduction);
    if (!fails) return expect(message).toBeNull();
    expect(message).toMatch(/^index\.html loads [\d.]+ KB of scripts gzipped before its first render, above 9\.8 KB: index\.js [\d.]+ KB, shared\.js/);
  });

  it('says when the page is no entry of the build', () => {
    expect(() => firstLoadScripts(bundle('entry'), 'missing.html')).toThrow('missing.html is not an entry of this build');
  });
});
