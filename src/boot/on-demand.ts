/** A module could not be fetched (an interrupted download, files replaced by an update). */
export class ModuleLoadError extends Error {
  constructor(what: string, cause: unknown) {
    super(`${what} could not be loaded`, { cause });
  }
}

/**
 * A module fetched on first use and kept; a failed fetch is forgotten, so that the next use
 * tries again.
 */
export function onDemand<T>(what: string, fetch: () => Promise<T>): () => Promise<T> {
  let loading: Promise<T> | null = null;
  return () =>
    (loading ??= fetch().catch((error: unknown) => {
      loading = null;
      throw new ModuleLoadError(what, error);
    }));
}
