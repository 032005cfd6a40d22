/** The application version: "…" until the host answers, `web` outside a host. */
let version = '…';
const listeners = new Set<(version: string) => void>();

export function appVersion(): string {
  return version;
}

export function setAppVersion(next: string): void {
  version = next;
  for (const listener of listeners) listener(next);
}

/** Called at once with the current version, then on every change. */
export function followAppVersion(listener: (version: string) => void): () => void {
  listeners.add(listener);
  listener(version);
  return () => listeners.delete(listener);
}
