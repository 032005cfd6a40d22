import type { DisplayReceipt, ReceiptMode } from '../protocol';

/** What the receipt delivery panel tells the customer about one finished sale. */
export type ReceiptDisplayState = Pick<DisplayReceipt, 'mode' | 'qrUrl' | 'email'>;

/** The modes a customer picks on the display; e-mail comes with a typed address. */
export type DisplayChosenMode = Exclude<ReceiptMode, 'email'>;

/** What the receipt panel takes from the display for its done screen. */
export interface ReceiptDisplayInput {
  chooseMode(mode: DisplayChosenMode): void;
  typeAddress(address: string, offersAccepted: boolean): void;
}

/**
 * Between the receipt panels and the displays: each panel opens its done screen, publishes its
 * state there and closes it when it goes; the display side reads the states and hands the
 * customer's input to the panel of that done screen, if any.
 */
export interface ReceiptBoard {
  open(doneId: string, input: ReceiptDisplayInput): { publish(state: ReceiptDisplayState): void; close(): void };
  stateOf(doneId: string): ReceiptDisplayState | null;
  /** Grows on every change: a cheap value for a render to depend on. */
  changeCount(): number;
  subscribe(listener: () => void): () => void;
  chooseMode(doneId: string, mode: DisplayChosenMode): void;
  typeAddress(doneId: string, address: string, offersAccepted: boolean): void;
}

export function createReceiptBoard(): ReceiptBoard {
  const entries = new Map<string, { state: ReceiptDisplayState; json: string }>();
  const inputs = new Map<string, ReceiptDisplayInput>();
  const listeners = new Set<() => void>();
  let changes = 0;
  const changed = () => {
    changes += 1;
    for (const listener of [...listeners]) listener();
  };
  const publish = (doneId: string, state: ReceiptDisplayState | null) => {
    if (state === null) {
      if (entries.delete(doneId)) changed();
      return;
    }
    const json = JSON.stringify(state);
    if (entries.get(doneId)?.json === json) return;
    entries.set(doneId, { state: structuredClone(state), json });
    changed();
  };
  return {
    open(doneId, input) {
      inputs.set(doneId, input);
      // A panel opened again for the same done screen replaces this one, which then changes nothing.
      const current = () => inputs.get(doneId) === input;
      return {
        publish: (state) => void (current() && publish(doneId, state)),
        close() {
          if (!current()) return;
          inputs.delete(doneId);
          publish(doneId, null);
        },
      };
    },
    stateOf: (doneId) => entries.get(doneId)?.state ?? null,
    changeCount: () => changes,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    chooseMode: (doneId, mode) => inputs.get(doneId)?.chooseMode(mode),
    typeAddress: (doneId, address, offersAccepted) => inputs.get(doneId)?.typeAddress(address, offersAccepted),
  };
}

/** The one board of this till window, shared by the receipt panel and the till's display push. */
export const receiptBoard = createReceiptBoard();
