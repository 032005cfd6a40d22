import { lazy, Suspense, useEffect } from 'react';
import type { AccessContext } from '../navigation/registry.ts';
import { platform } from '../platform';
import type { VisibilityContext } from '../settings/sections.ts';
import { opensSearch } from './search-key.ts';

const SearchPalette = lazy(() => import('./SearchPalette').then((module) => ({ default: module.SearchPalette })));

interface GlobalSearchProps {
  /** Null while the viewer is unknown or the till is locked: no search then. */
  access: AccessContext | null;
  visibility: VisibilityContext;
  /** Kept by the frame, whose rail opens the search too. */
  open: boolean;
  setOpen(change: (open: boolean) => boolean): void;
}

/** `{mod} K` opens the search palette from anywhere in the frame, or closes it when open. */
export function GlobalSearch({ access, visibility, open, setOpen }: GlobalSearchProps) {
  const enabled = access !== null;
  useEffect(() => {
    if (!enabled) return;
    const toggle = (event: KeyboardEvent) => {
      if (!opensSearch(event, platform.name)) return;
      event.preventDefault();
      setOpen((current) => !current);
    };
    window.addEventListener('keydown', toggle, true);
    return () => window.removeEventListener('keydown', toggle, true);
  }, [enabled, setOpen]);
  if (!open || !access) return null;
  return (
    <Suspense fallback={null}>
      <SearchPalette access={access} visibility={visibility} onClose={() => setOpen(() => false)} />
    </Suspense>
  );
}
