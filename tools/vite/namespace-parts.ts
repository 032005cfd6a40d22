import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Plugin, Rollup } from 'vite';
import { namespacesOf, onDemandNamespaces, onDemandParts, type OnDemandPartName } from '../../src/i18n/on-demand-namespaces.ts';

type OutputChunk = Rollup.OutputChunk;

const LOCALE_FILE = /\/src\/i18n\/locales\/[a-z]{2}\/[^/]+\.json$/;

/** The first segment of every key of a namespace's texts, by namespace. */
export type NamespaceKeys = ReadonlyMap<string, ReadonlySet<string>>;

/**
 * Whether `key` begins a text of the namespace: a text's own key or one of its plural or context
 * forms (`seen_minutes` for `seen_minutes_one`). A key that none begins is no text of it (a
 * storage key such as `caisse.language`, a realtime kind such as `session.changed`).
 */
function beginsAText(keys: ReadonlySet<string>, key: string): boolean {
  if (keys.has(key)) return true;
  for (const text of keys) if (text.startsWith(`${key}_`)) return true;
  return false;
}

/**
 * The namespaces among `namespaces` that a module's code names in a text key (`'product.name'`,
 * `` `product.${x}` ``, where the key is built, counts whatever follows).
 */
export function namespacesNamed(code: string, namespaces: NamespaceKeys): string[] {
  if (namespaces.size === 0) return [];
  const pattern = new RegExp(`["'\`](${[...namespaces.keys()].join('|')})\\.(\\$|[A-Za-z_][\\w]*)`, 'g');
  const named = [...code.matchAll(pattern)].filter((match) => match[2] === '$' || beginsAText(namespaces.get(match[1]!)!, match[2]!));
  return [...new Set(named.map((match) => match[1]!))];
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
  namespaces: NamespaceKeys,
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

/** The first segment of each key of a French translation file. */
function textKeys(file: string): ReadonlySet<string> {
  return new Set(Object.keys(JSON.parse(readFileSync(file, 'utf8')) as object));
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
      const keys: NamespaceKeys = new Map(
        [...onDemandNamespaces].map((namespace) => [namespace, textKeys(resolve(root, `src/i18n/locales/fr/${namespace}.json`))]),
      );
      const faults = namespaceFaults(bundle, roots, (id) => this.getModuleInfo(id)?.code ?? null, keys);
      if (faults.length > 0) this.error(`texts shown before they are fetched:\n${faults.join('\n')}`);
    },
  };
}
