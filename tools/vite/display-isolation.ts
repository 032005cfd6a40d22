import type { Plugin } from 'vite';

/**
 * Modules the customer display must never load: the remote-service client and the services
 * around it, sessions and sign-in, the till's boot (and its watchdog call). A display is handed
 * to any device of the shop's network; it must load fast and can never act as a till.
 */
export const DISPLAY_FORBIDDEN_MODULES: readonly RegExp[] = [
  /\/src\/(services|boot|auth)\//,
  /\/src\/main\.tsx$/,
  /watchdog/i,
  // The till's frame and screens (the shared rules' folders of the same names are allowed).
  /(?<!caisse-core)\/src\/(shell|navigation|till|catalogue|settings|stock|cash)\//,
];

/** The first chain of imports from `entry` that reaches a forbidden module, or null. */
export function forbiddenChain(
  entry: string,
  importsOf: (id: string) => readonly string[],
  forbidden: readonly RegExp[] = DISPLAY_FORBIDDEN_MODULES,
): string[] | null {
  const from = new Map<string, string | null>([[entry, null]]);
  const queue = [entry];
  while (queue.length > 0) {
    const id = queue.shift()!;
    if (forbidden.some((pattern) => pattern.test(id.replace(/\\/g, '/')))) {
      const chain = [id];
      for (let at = from.get(id); at; at = from.get(at)) chain.unshift(at);
      return chain;
    }
    for (const next of importsOf(id)) {
      if (from.has(next) || next.includes('/node_modules/')) continue;
      from.set(next, id);
      queue.push(next);
    }
  }
  return null;
}

/** Fails the build when the display page's entry module (an absolute path) reaches a forbidden module. */
export function displayIsolation(entry: string): Plugin {
  return {
    name: 'tarvo-display-isolation',
    apply: 'build',
    buildEnd(error) {
      if (error) return;
      const chain = forbiddenChain(entry, (id) => {
        const info = this.getModuleInfo(id);
        return info ? [...info.importedIds, ...info.dynamicallyImportedIds] : [];
      });
      if (chain) this.error(`the customer display must not load ${chain.at(-1)}: ${chain.join(' -> ')}`);
    },
  };
}
