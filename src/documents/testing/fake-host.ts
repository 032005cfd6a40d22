import type { HttpResponse, Setting } from '../../platform';

const DOWNLOADS = '/home/caisse/Downloads';

/**
 * The host's file, opener and HTTP services over an in-memory Downloads folder. The write
 * honours create-new as the host does; `staleChecks` makes each name's first existence check
 * answer "free", as a check outrun by another save would.
 */
function createFakeHost() {
  const fresh = () => ({
    setting: 'desktop' as Setting,
    staleChecks: false,
    files: new Map<string, Uint8Array>(),
    checked: new Set<string>(),
    opened: [] as string[],
    revealed: [] as string[],
    urls: [] as string[],
    responses: new Map<string, Pick<HttpResponse, 'status' | 'headers' | 'body'>>(),
    writeFailure: null as string | null,
  });
  const state = fresh();
  const platform = {
    get setting() {
      return state.setting;
    },
    async fileExists(name: string) {
      const lie = state.staleChecks && !state.checked.has(name);
      state.checked.add(name);
      return lie ? false : state.files.has(name);
    },
    async writeFile(name: string, bytes: Uint8Array, options: { createNew?: boolean } = {}) {
      if (state.writeFailure) throw new Error(state.writeFailure);
      if (options.createNew && state.files.has(name)) throw new Error(`file already exists: ${DOWNLOADS}/${name}`);
      state.files.set(name, bytes);
      return `${DOWNLOADS}/${name}`;
    },
    async openPath(path: string) {
      state.opened.push(path);
    },
    async revealItem(path: string) {
      state.revealed.push(path);
    },
    async openUrl(url: string) {
      state.urls.push(url);
    },
    async fetch(url: string): Promise<HttpResponse> {
      const answer = state.responses.get(url) ?? { status: 404, headers: [], body: new Uint8Array() };
      return { ...answer, statusText: '', url };
    },
  };
  const text = (name: string) => {
    const bytes = state.files.get(name);
    return bytes ? new TextDecoder().decode(bytes) : undefined;
  };
  return {
    state,
    platform,
    text,
    path: (name: string) => `${DOWNLOADS}/${name}`,
    reset: () => void Object.assign(state, fresh()),
  };
}

/** One host for a test file: importing `fake-host-platform.ts` hands out its `platform`. */
export const fakeHost = createFakeHost();
