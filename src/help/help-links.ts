/** The only addresses an article may send the user to: the web and the mail client. */
const ALLOWED_PROTOCOLS = new Set(['http:', 'https:', 'mailto:']);

/** The address of an article's link when it may be opened, else null (`javascript:`, `file:`, relative, malformed). */
export function openableLink(href: string): URL | null {
  let url: URL;
  try {
    url = new URL(href);
  } catch {
    return null;
  }
  return ALLOWED_PROTOCOLS.has(url.protocol) ? url : null;
}

/** The address as a failure names it: without `mailto:` and without the query. */
export function shownAddress(url: URL): string {
  if (url.protocol === 'mailto:') return decodeURIComponent(url.pathname);
  return `${url.origin}${url.pathname}`;
}
