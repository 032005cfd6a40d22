import { vi } from 'vitest';

// Imported before the modules under test, this sends their service calls to the address a test
// file starts its service on; the address is read at each call, so it can be set after the import.
const address = vi.hoisted(() => ({ base: '' }));
vi.mock('../services/api-base.ts', () => ({
  get apiBase() {
    return address.base;
  },
}));

/** Sends the interface's service calls to `url` (a loopback service or stand-in of this file). */
export function serveFrom(url: string): void {
  address.base = url;
}
