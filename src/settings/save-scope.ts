/** One editable block of a settings page. */
export interface BlockState {
  dirty: boolean;
  blocked: boolean;
  save(): Promise<boolean>;
  discard(): void;
  /** Shows why the block is blocked, when a save of the page stops at it. */
  reveal?(): void;
}

export interface SaveAllResult {
  saved: number;
  /** The block where the run stopped, when it did. */
  stoppedAt: string | null;
}

/** The blocks of one page: saved all together in order, stopping at the first that fails or is blocked. */
export function createSaveScope(onDirtyChange?: (dirty: boolean) => void) {
  const blocks = new Map<string, { order: number; state: BlockState }>();
  const listeners = new Set<() => void>();
  let running: Promise<SaveAllResult> | null = null;
  let wasDirty = false;

  const ordered = () => [...blocks.entries()].sort(([, a], [, b]) => a.order - b.order);
  const changed = () => {
    const dirty = scope.count() > 0;
    if (dirty !== wasDirty) {
      wasDirty = dirty;
      onDirtyChange?.(dirty);
    }
    for (const listener of [...listeners]) listener();
  };

  const scope = {
    set(id: string, order: number, state: BlockState): void {
      blocks.set(id, { order, state });
      changed();
    },
    remove(id: string): void {
      if (blocks.delete(id)) changed();
    },
    dirtyIds: () => ordered().filter(([, block]) => block.state.dirty).map(([id]) => id),
    count: () => scope.dirtyIds().length,
    blockedIds: () => ordered().filter(([, block]) => block.state.blocked).map(([id]) => id),
    blocked: () => scope.blockedIds().length > 0,
    isSaving: () => running !== null,
    /** One run at a time: a second call answers the running one. */
    saveAll(): Promise<SaveAllResult> {
      running ??= (async () => {
        await Promise.resolve();
        let saved = 0;
        try {
          for (const id of scope.dirtyIds()) {
            const block = blocks.get(id)!.state;
            if (block.blocked) block.reveal?.();
            if (block.blocked || !(await block.save().catch(() => false))) return { saved, stoppedAt: id };
            saved++;
          }
          return { saved, stoppedAt: null };
        } finally {
          running = null;
          changed();
        }
      })();
      changed();
      return running;
    },
    discardAll(): void {
      for (const id of scope.dirtyIds()) blocks.get(id)!.state.discard();
      changed();
    },
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return scope;
}

export type SaveScope = ReturnType<typeof createSaveScope>;
