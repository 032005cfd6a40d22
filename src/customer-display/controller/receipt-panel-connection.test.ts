import { describe, expect, it, vi } from 'vitest';
import type { ReceiptMessage } from './customer-display-controller';
import { createReceiptBoard, type ReceiptDisplayState } from './receipt-board';
import { connectReceiptPanel } from './receipt-panel-connection';

const NOTHING_CHOSEN: ReceiptDisplayState = { mode: null, qrUrl: null, email: null };

/** A board with one open panel for "sale-1" in the given state, and the messages the display sends. */
function connected(state: ReceiptDisplayState) {
  const board = createReceiptBoard();
  const input = { chooseMode: vi.fn(), typeAddress: vi.fn() };
  board.open('sale-1', input).publish(state);
  let send: (message: ReceiptMessage) => void = () => {};
  connectReceiptPanel({ onInbound: (handler) => ((send = handler), () => {}) }, board);
  return { input, send };
}

const choice = (mode: 'print' | 'qr' | 'none', doneId = 'sale-1'): ReceiptMessage => ({ v: 1, type: 'receipt-choice', doneId, mode });
const email = (address: string, marketingOptIn = false): ReceiptMessage => ({ v: 1, type: 'receipt-email', doneId: 'sale-1', email: address, marketingOptIn });

describe('the customer answering the receipt question on the display', () => {
  it.each<[string, ReceiptDisplayState, ReceiptMessage[], unknown[][], unknown[][]]>([
    ['a choice while none was made', NOTHING_CHOSEN, [choice('qr')], [['qr']], []],
    ['the same choice twice is applied once', NOTHING_CHOSEN, [choice('print'), choice('print')], [['print']], []],
    ['a choice after the cashier chose', { ...NOTHING_CHOSEN, mode: 'print' }, [choice('qr')], [], []],
    ['a choice for another sale', NOTHING_CHOSEN, [choice('qr', 'sale-2')], [], []],
    ['an address, trimmed, with the opt-in', NOTHING_CHOSEN, [email(' ana@velo.fr ', true)], [], [['ana@velo.fr', true]]],
    ['an address that is not one', NOTHING_CHOSEN, [email('ana@'), email('ana velo@x.fr')], [], []],
    ['a corrected address after an earlier one', NOTHING_CHOSEN, [email('ana@velo.com'), email('ana@velo.fr')], [], [['ana@velo.com', false], ['ana@velo.fr', false]]],
    ['an address once the receipt was sent', { mode: 'email', qrUrl: null, email: { address: 'a@b.fr', state: 'sent' } }, [email('c@d.fr')], [], []],
  ])('%s', (_name, state, messages, chosen, typed) => {
    const { input, send } = connected(state);
    for (const message of messages) send(message);
    expect(input.chooseMode.mock.calls).toEqual(chosen);
    expect(input.typeAddress.mock.calls).toEqual(typed);
  });
});

describe('the receipt board', () => {
  it('tells of changes only, and a replaced panel can no longer publish or close', () => {
    const board = createReceiptBoard();
    const changes = vi.fn();
    board.subscribe(changes);
    const first = board.open('sale-1', { chooseMode: vi.fn(), typeAddress: vi.fn() });
    first.publish(NOTHING_CHOSEN);
    first.publish({ ...NOTHING_CHOSEN });
    const second = board.open('sale-1', { chooseMode: vi.fn(), typeAddress: vi.fn() });
    first.publish({ ...NOTHING_CHOSEN, mode: 'print' });
    first.close();
    expect([changes.mock.calls.length, board.stateOf('sale-1')]).toEqual([1, NOTHING_CHOSEN]);
    second.close();
    expect([changes.mock.calls.length, board.stateOf('sale-1')]).toEqual([2, null]);
  });
});
