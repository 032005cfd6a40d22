import { createContext, useCallback, useContext, useEffect, useRef } from 'react';

/** A holder of unsaved edits, as the shell's leave guard knows it. */
export interface DirtySource {
  read(): boolean;
  save?(): Promise<boolean>;
  saveLabel?(): string;
}

/** The part of the shell's leave guard the widgets use. */
export interface LeaveGuard {
  register(source: DirtySource): () => void;
  requestLeave(action: () => void, options: { only: DirtySource }): void;
}

export const LeaveGuardContext = createContext<LeaveGuard | null>(null);

/**
 * Registers a screen's unsaved state with the leave guard and returns a wrapper for its close
 * actions: they run at once when clean, and only after the user agrees when dirty.
 */
export function useDirtyCloseGuard(isDirty: () => boolean, save?: () => Promise<boolean>): (close: () => void) => void {
  const guard = useContext(LeaveGuardContext);
  const latest = useRef({ isDirty, save });
  latest.current = { isDirty, save };
  const source = useRef<DirtySource>(null as unknown as DirtySource);
  // A source offers saving only when the screen gave a save action on its first render.
  source.current ??= save ? { read: () => latest.current.isDirty(), save: () => latest.current.save!() } : { read: () => latest.current.isDirty() };

  useEffect(() => guard?.register(source.current), [guard]);

  return useCallback(
    (close: () => void) => {
      if (!guard) {
        close();
        return;
      }
      guard.requestLeave(close, { only: source.current });
    },
    [guard],
  );
}
