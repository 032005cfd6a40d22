/** Who the messenger talks to: a signed-in user, proven by the service's identity token. */
export interface MessengerIdentity {
  userId: string;
  /** The service's token for the messenger's identity verification. */
  userToken: string;
  name: string;
  company: string;
  /** Custom attributes the support staff read beside the conversation. */
  attributes: { caisse_role: string; caisse_device: string; caisse_app_version?: string; caisse_register?: string };
}

export type MessengerRegion = 'us' | 'eu' | 'ap';

export interface MessengerStart {
  appId: string;
  region: MessengerRegion;
  /** The interface language, which the messenger uses instead of its own guess. */
  language: string;
  /** None: a visitor. */
  identity: MessengerIdentity | null;
}

/**
 * The support messenger, an outside service drawn over the till. Its own launcher is always
 * hidden: the till opens it from its help.
 */
export interface SupportMessenger {
  start(settings: MessengerStart): void;
  update(changes: { language?: string; identity?: MessengerIdentity }): void;
  /** Shows the conversation, or a new message holding `prefill`. */
  show(prefill?: string): void;
  shutdown(): void;
  unreadCount(): number;
  onUnreadCount(listener: (count: number) => void): () => void;
}

/** The cookies the messenger leaves in the page. */
export const MESSENGER_COOKIE_PREFIX = 'intercom-';

/**
 * What to write to `document.cookie` to delete the messenger's cookies: each, for the host and
 * for its domain (a cookie set for the domain is not deleted by the host's own deletion).
 */
export function messengerCookieDeletions(cookies: string, hostname: string): string[] {
  const names = cookies
    .split(';')
    .map((pair) => pair.split('=')[0]!.trim())
    .filter((name) => name.startsWith(MESSENGER_COOKIE_PREFIX));
  const labels = hostname.split('.');
  const domain = labels.length > 2 ? labels.slice(-2).join('.') : hostname;
  const scopes = ['', `; domain=${hostname}`, ...(domain !== hostname || labels.length === 2 ? [`; domain=.${domain}`] : [])];
  const expired = '=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/';
  return [...new Set(names)].flatMap((name) => [...new Set(scopes)].map((scope) => `${name}${expired}${scope}`));
}

export function clearMessengerCookies(): void {
  for (const deletion of messengerCookieDeletions(document.cookie, window.location.hostname)) document.cookie = deletion;
}
