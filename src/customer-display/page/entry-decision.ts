/** How this page runs, decided once at load. */
export type DisplayEntry =
  | { mode: 'identify'; number: string; label: string }
  | { mode: 'lan' }
  | { mode: 'local' };

export const LAN_DISPLAY_PATH = '/ecran';

/**
 * `identify` (1 or 2 digits) shows a monitor's number; the bare `/ecran` path outside the
 * application is a device of the shop's network; anything else is the till's own display window.
 */
export function decideEntry(location: { pathname: string; search: string }, insideApplication: boolean): DisplayEntry {
  const query = new URLSearchParams(location.search);
  const identify = query.get('identify');
  if (identify !== null && /^\d{1,2}$/.test(identify)) return { mode: 'identify', number: identify, label: query.get('label') ?? '' };
  if (location.pathname === LAN_DISPLAY_PATH && !insideApplication) return { mode: 'lan' };
  return { mode: 'local' };
}
