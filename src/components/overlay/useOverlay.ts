import { useLayoutEffect, useRef, useSyncExternalStore, type RefObject } from 'react';
import { isTopOverlay, pushOverlay, restoreFocus, subscribeOverlays, type OverlayEntry } from './overlay-stack';

const FOCUSABLE = 'input:not([type="hidden"]), select, textarea, button, [href], [tabindex]:not([tabindex="-1"])';

export function focusableIn(panel: HTMLElement): HTMLElement[] {
  return [...panel.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => !element.closest('[data-focus-skip]') && !(element as HTMLButtonElement).disabled && !element.closest('[inert]'),
  );
}

/** The first control of the overlay, its close button when it has nothing else, else itself. */
export function initialFocus(panel: HTMLElement): HTMLElement {
  const candidates = focusableIn(panel);
  const isClose = (element: HTMLElement) => element.hasAttribute('data-overlay-close');
  return candidates.find((element) => !isClose(element)) ?? candidates.find(isClose) ?? panel;
}

interface OverlayOptions {
  panel: RefObject<HTMLElement | null>;
  dismissible: boolean;
  onClose: () => void;
}

/**
 * Puts a mounted overlay on the stack, moves the focus into it, and on unmount takes it off and
 * gives the focus back. Returns whether another overlay covers it.
 */
export function useOverlay({ panel, dismissible, onClose }: OverlayOptions): boolean {
  const latest = useRef({ dismissible, onClose });
  latest.current = { dismissible, onClose };
  const entry = useRef<OverlayEntry | null>(null);

  useLayoutEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const own: OverlayEntry = { dismissible: () => latest.current.dismissible, close: () => latest.current.onClose() };
    entry.current = own;
    const remove = pushOverlay(own);
    if (panel.current) initialFocus(panel.current).focus();
    return () => {
      remove();
      entry.current = null;
      restoreFocus(previous);
    };
  }, [panel]);

  return useSyncExternalStore(
    subscribeOverlays,
    () => entry.current !== null && !isTopOverlay(entry.current),
    () => false,
  );
}
