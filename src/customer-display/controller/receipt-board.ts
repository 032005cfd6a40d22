import type { DisplayReceipt } from '../protocol';

/** What the receipt delivery panel tells the customer about one finished sale. */
export type ReceiptDisplayState = Pick<DisplayReceipt, 'mode' | 'qrUrl' | 'email'>;

export interface ReceiptBoard {
  get(doneId: string): ReceiptDisplayState | null;
  /** Null removes the entry; the same state again changes nothing. */
  publish(doneId: string, state: ReceiptDisplayState | null): void;
  /** Grows on every change: a cheap value for a render to depend on. */
  version(): number;
  subscribe(listener: () => void): () => void;
}

export function createReceiptBoard(): ReceiptBoard {
  const entries = new Map<string, { state: ReceiptDisplayState; json: string }>();
  const listeners = new Set<() => void>();
  let changes = 0;
  const changed = () => {
    changes += 1;
    for (const listener of [...listeners]) listener();
  };
  return {
    get: (doneId) => entries.get(doneId)?.state ?? null,
    publish(doneId, state) {
      if (state === null) {
        if (entries.delete(doneId)) changed();
        return;
      }
      const json = JSON.stringify(state);
      if (entries.get(doneId)?.json === json) return;
      entries.set(doneId, { state: structuredClone(state), json });
      changed();
    },
    version: () => changes,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The one board of this till window, shared by the receipt panel and the till's display push. */
export const receiptBoard = createReceiptBoard();
