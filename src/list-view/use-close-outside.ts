import { useEffect, type RefObject } from 'react';

/** While open, a press outside every one of `roots` (the button and its panel) closes the panel. */
export function useCloseOutside(roots: readonly RefObject<HTMLElement | null>[], open: boolean, close: () => void) {
  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: PointerEvent) => {
      if (!roots.some((root) => root.current?.contains(event.target as Node))) close();
    };
    document.addEventListener('pointerdown', closeOutside);
    return () => document.removeEventListener('pointerdown', closeOutside);
    // The roots are refs, the same objects on every render.
  }, [open, close]);
}
