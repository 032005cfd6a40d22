export type ToastTone = 'positive' | 'info' | 'warning' | 'error' | 'neutral' | 'completed';

export interface ToastInput {
  message: string;
  tone?: ToastTone;
  durationMs?: number;
  testId?: string;
  action?: { label: string; onPress: () => void };
}

export interface Toast extends Required<Pick<ToastInput, 'message' | 'tone' | 'durationMs'>> {
  id: number;
  testId?: string;
  action?: ToastInput['action'];
}

const MAX_TOASTS = 3;
const DEFAULT_DURATION_MS = 4000;

let toasts: readonly Toast[] = [];
let nextId = 1;
const timers = new Map<number, ReturnType<typeof setTimeout>>();
const listeners = new Set<() => void>();

function publish(next: readonly Toast[]) {
  toasts = next;
  for (const listener of listeners) listener();
}

/** Shows a toast; only the last three stay, each for its own duration from its push. */
export function pushToast(input: ToastInput): number {
  const toast: Toast = { tone: 'positive', durationMs: DEFAULT_DURATION_MS, ...input, id: nextId++ };
  const kept = [...toasts, toast];
  for (const dropped of kept.splice(0, Math.max(0, kept.length - MAX_TOASTS))) clearTimer(dropped.id);
  timers.set(toast.id, setTimeout(() => dismissToast(toast.id), toast.durationMs));
  publish(kept);
  return toast.id;
}

export function dismissToast(id: number): void {
  clearTimer(id);
  if (toasts.some((toast) => toast.id === id)) publish(toasts.filter((toast) => toast.id !== id));
}

/** The action closes its toast first, then runs. */
export function pressToastAction(toast: Toast): void {
  dismissToast(toast.id);
  toast.action?.onPress();
}

function clearTimer(id: number) {
  clearTimeout(timers.get(id));
  timers.delete(id);
}

export function currentToasts(): readonly Toast[] {
  return toasts;
}

export function subscribeToasts(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
