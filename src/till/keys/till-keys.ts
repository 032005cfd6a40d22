// The till's single-key shortcuts, as its shortcut sheet lists them. A key counts only outside
// text fields and dialogs, without Command, Control or Alt (Shift only where the layout needs it
// for a digit or a sign). A scanner types like a keyboard, faster: a character counts only once no
// other key has followed it within the scanner's gap, so a code's first letter or digit never
// takes a shortcut.

import { SCAN_GAP_MS } from '../scan/scan-reader.ts';

/** Key names as `KeyboardEvent.key` gives them, letters in lower case. */
export type KeyBindings = Readonly<Record<string, () => void>>;

export interface PressedKey {
  readonly key: string;
  readonly shiftKey: boolean;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly altKey: boolean;
  readonly defaultPrevented: boolean;
  /** The element the key went to. */
  readonly target: { readonly closest?: (selector: string) => unknown } | null;
}

const TYPING_PLACES = 'input, textarea, select, [contenteditable="true"], [contenteditable=""]';
const PRESSABLE = 'button, a[href], [role="button"], [role="tab"], [role="option"]';

/** What a pressed key means to the till: its binding name, whether it waits out a scanner burst, or nothing. */
export function shortcutOf(event: PressedKey, dialogOpen: boolean): { name: string; waits: boolean } | null {
  if (event.ctrlKey || event.metaKey || event.altKey || event.defaultPrevented || dialogOpen) return null;
  if (event.target?.closest?.(TYPING_PLACES)) return null;
  const { key } = event;
  // Enter and Space on a focused control press that control.
  if ((key === 'Enter' || key === ' ') && event.target?.closest?.(PRESSABLE)) return null;
  if (key.length !== 1) return { name: key, waits: false };
  if (/^[a-z]$/i.test(key)) return event.shiftKey ? null : { name: key.toLowerCase(), waits: true };
  return { name: key, waits: true };
}

/** Runs a character's action once the scanner's gap has passed without another key; any key cancels it. */
export function createShortcutRunner(schedule: (run: () => void, delayMs: number) => () => void = defaultSchedule) {
  let cancel: (() => void) | null = null;
  return {
    /** Any key pressed: a pending character was the start of a scan. */
    keyPressed(): void {
      cancel?.();
      cancel = null;
    },
    run(action: () => void, waits: boolean): void {
      if (!waits) return action();
      cancel = schedule(() => {
        cancel = null;
        action();
      }, SCAN_GAP_MS);
    },
    dispose(): void {
      cancel?.();
      cancel = null;
    },
  };
}

function defaultSchedule(run: () => void, delayMs: number): () => void {
  const timer = setTimeout(run, delayMs);
  return () => clearTimeout(timer);
}
