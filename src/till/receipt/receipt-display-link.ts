/**
 * Between the receipt delivery panel and the customer display: the panel publishes its state for
 * the sale's done screen and takes what the customer picks or types there. The display side only
 * reads the board and calls `chooseMode` and `typeAddress`; it never reaches into the panel.
 */
import type { ReceiptDisplayState, ReceiptMode } from './delivery-state.ts';

export type { ReceiptDisplayState } from './delivery-state.ts';

/** The modes a customer may pick on the display; e-mail comes with a typed address. */
export type DisplayChosenMode = Exclude<ReceiptMode, 'email'>;

export interface ReceiptDisplayInput {
  chooseMode(mode: DisplayChosenMode): void;
  typeAddress(address: string, offersAccepted: boolean): void;
}

/** The done screen of a sale: "sale-" and its receipt number. */
export const saleDoneId = (receiptNumber: string) => `sale-${receiptNumber}`;

/** The done screen of a return, an exchange included: "return-", its receipt number, "-" and its issue time in ms. */
export const returnDoneId = (receiptNumber: string, issuedAtMs: number) => `return-${receiptNumber}-${issuedAtMs}`;

/** The done screen a delivered receipt answers for: an exchange's is its return's, whose screen shows the new sale. */
export function deliveredDoneId(sale: { receiptNumber: string; refund?: { receiptNumber: string; issuedAtMs: number } | null }): string {
  return sale.refund ? returnDoneId(sale.refund.receiptNumber, sale.refund.issuedAtMs) : saleDoneId(sale.receiptNumber);
}

export function createReceiptDisplayLink() {
  const board = new Map<string, { state: ReceiptDisplayState; json: string }>();
  const inputs = new Map<string, ReceiptDisplayInput>();
  const listeners = new Set<() => void>();
  let changes = 0;
  const changed = () => {
    changes += 1;
    for (const listener of [...listeners]) listener();
  };

  function publish(doneId: string, state: ReceiptDisplayState | null): void {
    if (state === null) {
      if (board.delete(doneId)) changed();
      return;
    }
    const json = JSON.stringify(state);
    if (board.get(doneId)?.json === json) return;
    board.set(doneId, { state, json });
    changed();
  }

  return {
    /** The panel's side: takes the display's input for its done screen until closed, which clears its state. */
    open(doneId: string, input: ReceiptDisplayInput) {
      inputs.set(doneId, input);
      const current = () => inputs.get(doneId) === input;
      return {
        publish(state: ReceiptDisplayState): void {
          if (current()) publish(doneId, state);
        },
        close(): void {
          if (!current()) return;
          inputs.delete(doneId);
          publish(doneId, null);
        },
      };
    },
    /** The display's side. */
    stateOf: (doneId: string): ReceiptDisplayState | null => board.get(doneId)?.state ?? null,
    changeCount: () => changes,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    /** Input about a done screen no panel shows any more is dropped. */
    chooseMode: (doneId: string, mode: DisplayChosenMode) => inputs.get(doneId)?.chooseMode(mode),
    typeAddress: (doneId: string, address: string, offersAccepted: boolean) => inputs.get(doneId)?.typeAddress(address, offersAccepted),
  };
}

export type ReceiptDisplayLink = ReturnType<typeof createReceiptDisplayLink>;

/** The till's one link; the customer display controller connects to it. */
export const receiptDisplayLink = createReceiptDisplayLink();
