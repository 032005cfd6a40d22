import { describe, expect, it, vi } from 'vitest';
import type { ReceiptMessage } from './customer-display-controller';
import { createReceiptDisplayLink, type ReceiptDisplayState } from '../../till/receipt/receipt-display-link.ts';
import { connectReceiptPanel } from './receipt-panel-connection';

const NOTHING_CHOSEN: ReceiptDisplayState = { mode: null, qrUrl: null, email: null };

/** A board with one open panel for "sale-1" in the given state, and the messages the display sends. */
function connected(state: ReceiptDisplayState) {
  const board = createReceiptDisplayLink();
  const input = { chooseMode: vi.fn(), typeAddress: vi.fn() };
  board.open('sale-1', input).publish(state);
  let send: (message: ReceiptMessage, seq: number) => void = () => {};
  connectReceiptPanel({ onInbound: (handler) => ((send = handler), () => {}) }, board);
  return { input, send };
}

const choice = (mode: 'print' | 'qr' | 'none', doneId = 'sale-1'): ReceiptMessage => ({ v: 1, type: 'receipt-choice', doneId, mode });
const email = (address: string, marketingOptIn = false): ReceiptMessage => ({ v: 1, type: 'receipt-email', doneId: 'sale-1', email: address, marketingOptIn });

describe('the customer answering the receipt question on the display', () => {
  // Each message with the seq of the snapshot the till had posted when it arrived.
  it.each<[string, [ReceiptMessage, number][], unknown[][], unknown[][]]>([
    ['a choice reaches the panel of its sale', [[choice('qr'), 7]], [['qr']], []],
    ['the same choice twice on one snapshot reaches it once', [[choice('print'), 7], [choice('print'), 7]], [['print']], []],
    ['a choice for another sale reaches no panel', [[choice('qr', 'sale-2'), 7]], [], []],
    ['an address with the opt-in, as typed: the panel judges it', [[email(' ana@velo.fr ', true), 7]], [], [[' ana@velo.fr ', true]]],
    ['a corrected address after an earlier one', [[email('ana@velo.com'), 7], [email('ana@velo.fr'), 7]], [], [['ana@velo.com', false], ['ana@velo.fr', false]]],
    ['the same address confirmed again once the screen moved on (a failed send)', [[email('ana@velo.fr'), 7], [email('ana@velo.fr'), 8]], [], [['ana@velo.fr', false], ['ana@velo.fr', false]]],
    [
      'an answer seen on an earlier snapshot, back after another answer',
      [[email('ana@velo.fr'), 7], [email('ana@velo.com'), 8], [email('ana@velo.fr'), 9]],
      [],
      [['ana@velo.fr', false], ['ana@velo.com', false], ['ana@velo.fr', false]],
    ],
  ])('%s', (_name, messages, chosen, typed) => {
    const { input, send } = connected(NOTHING_CHOSEN);
    for (const [message, seq] of messages) send(message, seq);
    expect(input.chooseMode.mock.calls).toEqual(chosen);
    expect(input.typeAddress.mock.calls).toEqual(typed);
  });
});
