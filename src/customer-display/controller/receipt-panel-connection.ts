import type { CustomerDisplayController } from './customer-display-controller';
import type { ReceiptDisplayLink } from '../../till/receipt/receipt-display-link.ts';

/**
 * Hands the customer's receipt answers to the panel of their done screen, each answer once. The
 * panel judges them (a choice only while none was made, an address only when valid and not the
 * one the receipt already went to).
 */
export function connectReceiptPanel(controller: Pick<CustomerDisplayController, 'onInbound'>, board: ReceiptDisplayLink): () => void {
  const applied = new Set<string>();
  return controller.onInbound((message) => {
    const key = JSON.stringify(message);
    if (applied.has(key) || board.stateOf(message.doneId) === null) return;
    applied.add(key);
    if (message.type === 'receipt-choice') board.chooseMode(message.doneId, message.mode);
    else board.typeAddress(message.doneId, message.email, message.marketingOptIn);
  });
}
