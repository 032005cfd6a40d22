/** The application version: "…" until the host answers, `web` outside a host. */
let version = '…';

export function appVersion(): string {
  return version;
}

export function setAppVersion(next: string): void {
  version = next;
}
