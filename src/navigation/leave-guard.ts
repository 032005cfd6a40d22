import type { Route } from './routes.ts';

/** A holder of unsaved edits. */
export interface LeaveSource {
  read(): boolean;
  save?(): Promise<boolean>;
  saveLabel?(): string;
  /** True when going to this route keeps the edit alive, so it does not count. */
  staysOn?(route: Route): boolean;
  /** What the leave dialog says in place of the unsaved-edits text, for a source with more at stake. */
  messageKey?: string;
}

export interface PendingLeave {
  sources: LeaveSource[];
  /** The common save label, when every source can save; null when they cannot all save. */
  saveLabel: string | null | 'mixed';
}

interface Pending {
  action: () => void;
  onStay?: () => void;
  sources: LeaveSource[];
}

/**
 * Guards unsaved edits: a leave with dirty sources waits for the user to leave, stay, or save and
 * leave. One leave waits at a time; a second one meanwhile is refused.
 */
export function createLeaveGuard() {
  const sources = new Set<LeaveSource>();
  const listeners = new Set<() => void>();
  const sourceListeners = new Set<() => void>();
  let pending: Pending | null = null;
  let passThrough = 0;
  let disabled = false;
  let saving = false;
  let snapshot: { pending: PendingLeave | null; saving: boolean } = { pending: null, saving: false };

  const changed = () => {
    snapshot = { pending: pending ? { sources: pending.sources, saveLabel: saveLabelOf(pending.sources) } : null, saving };
    for (const listener of [...listeners]) listener();
  };

  const dirtyFor = (to?: Route, only?: LeaveSource) => {
    if (only) return only.read() ? [only] : [];
    return [...sources].filter((source) => source.read() && !(to && source.staysOn?.(to)));
  };

  const allowing = (action: () => void) => {
    passThrough++;
    try {
      action();
    } finally {
      passThrough--;
    }
  };

  const guard = {
    register(source: LeaveSource): () => void {
      sources.add(source);
      for (const listener of [...sourceListeners]) listener();
      return () => {
        if (!sources.delete(source)) return;
        if (pending && dirtyFor().length === 0) guard.cancel();
        for (const listener of [...sourceListeners]) listener();
      };
    },
    anyDirty: (to?: Route) => dirtyFor(to).length > 0,
    hasSources: () => sources.size > 0,
    /** Called whenever a source registers or leaves. */
    subscribeSources(listener: () => void): () => void {
      sourceListeners.add(listener);
      return () => sourceListeners.delete(listener);
    },
    requestLeave(action: () => void, options: { to?: Route; onStay?: () => void; only?: LeaveSource } = {}): void {
      const dirty = dirtyFor(options.to, options.only);
      if (disabled || passThrough > 0 || dirty.length === 0) {
        action();
        return;
      }
      if (pending) {
        options.onStay?.();
        return;
      }
      pending = { action, onStay: options.onStay, sources: dirty };
      changed();
    },
    allowing,
    confirm(): void {
      const leave = pending;
      if (!leave) return;
      pending = null;
      changed();
      allowing(leave.action);
    },
    cancel(): void {
      const leave = pending;
      if (!leave) return;
      pending = null;
      changed();
      leave.onStay?.();
    },
    async saveAndLeave(): Promise<void> {
      if (!pending || saving) return;
      saving = true;
      changed();
      let saved = true;
      for (const source of pending.sources) {
        saved = (await source.save?.().catch(() => false)) === true;
        if (!saved) break;
      }
      saving = false;
      if (saved) guard.confirm();
      else guard.cancel();
    },
    setDisabled(next: boolean): void {
      disabled = next;
      if (next) guard.cancel();
    },
    snapshot: () => snapshot,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return guard;
}

function saveLabelOf(sources: LeaveSource[]): string | null | 'mixed' {
  if (!sources.every((source) => source.save)) return null;
  const labels = new Set(sources.map((source) => source.saveLabel?.() ?? ''));
  return labels.size === 1 && !labels.has('') ? [...labels][0]! : 'mixed';
}

export type LeaveGuardStore = ReturnType<typeof createLeaveGuard>;
