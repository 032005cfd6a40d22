import { z } from 'zod';
import type { CustomerDisplayController } from './customer-display-controller';
import type { ReceiptBoard } from './receipt-board';

const emailAddress = z.email();

/**
 * Hands the customer's receipt answers to the panel of their done screen, each answer once: a
 * choice only while no mode is chosen, an address only when valid and nothing was sent yet.
 */
export function connectReceiptPanel(controller: Pick<CustomerDisplayController, 'onInbound'>, board: ReceiptBoard): () => void {
  const applied = new Set<string>();
  return controller.onInbound((message) => {
    const state = board.stateOf(message.doneId);
    const key = JSON.stringify(message);
    if (!state || applied.has(key)) return;
    if (message.type === 'receipt-choice') {
      if (state.mode !== null) return;
      applied.add(key);
      board.chooseMode(message.doneId, message.mode);
      return;
    }
    const address = message.email.trim();
    if (!emailAddress.safeParse(address).success || state.email?.state === 'sent') return;
    applied.add(key);
    board.typeAddress(message.doneId, address, message.marketingOptIn);
  });
}
