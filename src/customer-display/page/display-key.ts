import type { DeviceStorage } from './device-storage';

export const DISPLAY_KEY_STORAGE = 'tarvo.display.key';
const VALID_KEY = /^[A-Za-z0-9_-]{32,128}$/;

export const isDisplayKey = (value: unknown): value is string => typeof value === 'string' && VALID_KEY.test(value);

export interface AddressBar {
  readonly hash: string;
  readonly pathname: string;
  readonly search: string;
  /** Replaces the current history entry's address. */
  replace(address: string): void;
}

/**
 * The key at load: a valid `k` in the pairing link's fragment (stored), else the stored key.
 * The fragment is removed from the address bar in every case, so the key does not stay visible.
 */
export function takeDisplayKey(address: AddressBar, storage: DeviceStorage): string | null {
  if (address.hash.length > 0) {
    const fromLink = new URLSearchParams(address.hash.slice(1)).get('k');
    if (isDisplayKey(fromLink)) storage.write(DISPLAY_KEY_STORAGE, fromLink);
    address.replace(`${address.pathname}${address.search}`);
  }
  const stored = storage.read(DISPLAY_KEY_STORAGE);
  return isDisplayKey(stored) ? stored : null;
}

export function browserAddressBar(): AddressBar {
  return {
    hash: window.location.hash,
    pathname: window.location.pathname,
    search: window.location.search,
    replace: (address) => window.history.replaceState(window.history.state, '', address),
  };
}
