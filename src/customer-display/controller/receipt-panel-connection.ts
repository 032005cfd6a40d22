import type { CustomerDisplayController } from './customer-display-controller';
import type { ReceiptDisplayLink } from '../../till/receipt/receipt-display-link.ts';

/**
 * Hands the customer's receipt answers to the panel of their done screen. An answer repeated while
 * the customer still sees the same snapshot of that screen is one answer sent twice (a double tap,
 * a resend of the link) and goes once; the same answer after the screen moved on (the address
 * confirmed again once a send failed) is a new one. The panel judges them (a choice only while
 * none was made, an address only when valid and not the one the receipt already went to).
 */
export function connectReceiptPanel(controller: Pick<CustomerDisplayController, 'onInbound'>, board: ReceiptDisplayLink): () => void {
  let shown = '';
  const applied = new Set<string>();
  return controller.onInbound((message, seq) => {
    if (board.stateOf(message.doneId) === null) return;
    const screen = `${message.doneId}@${seq}`;
    if (screen !== shown) {
      shown = screen;
      applied.clear();
    }
    const key = JSON.stringify(message);
    if (applied.has(key)) return;
    applied.add(key);
    if (message.type === 'receipt-choice') board.chooseMode(message.doneId, message.mode);
    else board.typeAddress(message.doneId, message.email, message.marketingOptIn);
  });
}
