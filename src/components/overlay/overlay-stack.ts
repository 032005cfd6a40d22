/**
 * The process-wide stack of open overlays (dialogs, drawers, sheets). Escape closes only the
 * top one, and only when it is dismissible.
 */
export interface OverlayEntry {
  dismissible(): boolean;
  close(): void;
}

let stack: readonly OverlayEntry[] = [];
const listeners = new Set<() => void>();
let escapeInstalled = false;

function publish(next: readonly OverlayEntry[]) {
  stack = next;
  for (const listener of listeners) listener();
}

function onKeyDown(event: KeyboardEvent) {
  if (event.key !== 'Escape' || event.defaultPrevented) return;
  const top = stack.at(-1);
  if (!top) return;
  event.preventDefault();
  event.stopPropagation();
  if (top.dismissible()) top.close();
}

/** Puts an overlay on top of the stack; the returned function takes it off. */
export function pushOverlay(entry: OverlayEntry): () => void {
  if (!escapeInstalled) {
    document.addEventListener('keydown', onKeyDown);
    escapeInstalled = true;
  }
  publish([...stack, entry]);
  return () => publish(stack.filter((item) => item !== entry));
}

export function isTopOverlay(entry: OverlayEntry): boolean {
  return stack.at(-1) === entry;
}

export function overlayCount(): number {
  return stack.length;
}

export function subscribeOverlays(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

let restoringFocus = false;

/** True during the instant focus goes back to where it was before an overlay opened. */
export function isRestoringFocus(): boolean {
  return restoringFocus;
}

export function restoreFocus(element: HTMLElement | null): void {
  if (!element?.isConnected) return;
  restoringFocus = true;
  try {
    element.focus();
  } finally {
    restoringFocus = false;
  }
}
