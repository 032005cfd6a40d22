import { resolve } from 'node:path';
import type { Plugin, Rollup } from 'vite';
import { namespacesOf, onDemandNamespaces, onDemandParts, type OnDemandPartName } from '../../src/i18n/on-demand-namespaces.ts';

type OutputChunk = Rollup.OutputChunk;

const LOCALE_FILE = /\/src\/i18n\/locales\/[a-z]{2}\/[^/]+\.json$/;

/** The namespaces among `namespaces` that a module's code names in a text key (`'product.name'`, `` `product.${x}` ``). */
export function namespacesNamed(code: string, namespaces: ReadonlySet<string>): string[] {
  if (namespaces.size === 0) return [];
  const pattern = new RegExp(`["'\`](${[...namespaces].join('|')})\\.[A-Za-z_$]`, 'g');
  return [...new Set([...code.matchAll(pattern)].map((match) => match[1]!))];
}

export interface PartRoot {
  readonly name: string;
  readonly chunk: OutputChunk;
  readonly allowed: ReadonlySet<string>;
}

/**
 * Where a module uses an on-demand namespace that the part it loads with does not fetch. Each
 * part is followed from its own chunk through what it imports, statically or on demand, up to
 * another part's chunk; the start is followed the same way from the page's entry.
 */
export function namespaceFaults(
  bundle: Rollup.OutputBundle,
  roots: readonly PartRoot[],
  codeOf: (moduleId: string) => string | null,
  namespaces: ReadonlySet<string>,
): string[] {
  const partChunks = new Set(roots.map((root) => root.chunk.fileName));
  const faults: string[] = [];
  for (const root of roots) {
    const seen = new Set<string>();
    const queue = [root.chunk];
    while (queue.length > 0) {
      const chunk = queue.shift()!;
      if (seen.has(chunk.fileName)) continue;
      seen.add(chunk.fileName);
      for (const id of chunk.moduleIds) {
        if (id.includes('/node_modules/') || LOCALE_FILE.test(id)) continue;
        for (const namespace of namespacesNamed(codeOf(id) ?? '', namespaces)) {
          if (!root.allowed.has(namespace)) faults.push(`${id} uses ${namespace} texts, which ${root.name} does not fetch`);
        }
      }
      for (const name of [...chunk.imports, ...chunk.dynamicImports]) {
        const next = bundle[name];
        if (next?.type === 'chunk' && (next === root.chunk || !partChunks.has(name))) queue.push(next);
      }
    }
  }
  return faults;
}

/** Fails the build where a part of the till would show a text whose namespace it has not fetched. */
export function namespaceParts(root: string, page: string): Plugin {
  return {
    name: 'tarvo-namespace-parts',
    apply: 'build',
    generateBundle(_options, bundle) {
      const chunks = Object.values(bundle).filter((item): item is OutputChunk => item.type === 'chunk');
      const chunkOf = (module: string) => chunks.find((chunk) => chunk.facadeModuleId === module);
      const entry = chunks.find((chunk) => chunk.isEntry && chunk.facadeModuleId?.endsWith(`/${page}`));
      if (!entry) return this.error(`${page} is not an entry of this build`);
      const roots: PartRoot[] = [{ name: 'the start', chunk: entry, allowed: new Set() }];
      for (const [name, part] of Object.entries(onDemandParts)) {
        const chunk = chunkOf(resolve(root, part.module));
        if (!chunk) return this.error(`${part.module} is loaded on demand but is no chunk of its own`);
        roots.push({ name: `the ${name} part`, chunk, allowed: new Set(namespacesOf(name as OnDemandPartName)) });
      }
      const faults = namespaceFaults(bundle, roots, (id) => this.getModuleInfo(id)?.code ?? null, onDemandNamespaces);
      if (faults.length > 0) this.error(`texts shown before they are fetched:\n${faults.join('\n')}`);
    },
  };
}
