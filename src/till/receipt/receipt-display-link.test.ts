import { describe, expect, it } from 'vitest';
import type { ReceiptDisplayState } from './delivery-state.ts';
import { createReceiptDisplayLink, type ReceiptDisplayLink } from './receipt-display-link.ts';

/** A display as the controller would drive it: it reads the board on each change and sends input. */
function fakeDisplay(link: ReceiptDisplayLink, doneId: string) {
  const seen: (ReceiptDisplayState | null)[] = [];
  const unsubscribe = link.subscribe(() => seen.push(link.stateOf(doneId)));
  return { seen, unsubscribe };
}

const qrState: ReceiptDisplayState = { mode: 'qr', qrUrl: 'https://r/1', email: null };

describe('the receipt display link', () => {
  it('shows each new state once, and nothing once the panel closes', () => {
    const link = createReceiptDisplayLink();
    const display = fakeDisplay(link, 'sale-T1');
    const panel = link.open('sale-T1', { chooseMode: () => {}, typeAddress: () => {} });
    panel.publish(qrState);
    panel.publish({ ...qrState });
    panel.publish({ mode: 'email', qrUrl: null, email: { address: 'ana@exemple.fr', state: 'awaiting-cashier' } });
    panel.close();
    expect(display.seen).toEqual([qrState, { mode: 'email', qrUrl: null, email: { address: 'ana@exemple.fr', state: 'awaiting-cashier' } }, null]);
    expect(link.changeCount()).toBe(3);
  });

  it('hands the display’s input to the panel of that sale only, and drops it once the panel closed', () => {
    const link = createReceiptDisplayLink();
    const taken: string[] = [];
    const panel = link.open('sale-T1', {
      chooseMode: (mode) => taken.push(`mode ${mode}`),
      typeAddress: (address, offers) => taken.push(`address ${address} ${offers}`),
    });
    link.chooseMode('sale-T1', 'print');
    link.typeAddress('sale-T1', 'ana@exemple.fr', true);
    link.chooseMode('sale-T0', 'qr');
    panel.close();
    link.chooseMode('sale-T1', 'none');
    expect(taken).toEqual(['mode print', 'address ana@exemple.fr true']);
  });

  it('keeps the state of a newer panel of the same sale when an older one closes', () => {
    const link = createReceiptDisplayLink();
    const older = link.open('sale-T1', { chooseMode: () => {}, typeAddress: () => {} });
    const chosen: string[] = [];
    const newer = link.open('sale-T1', { chooseMode: (mode) => chosen.push(mode), typeAddress: () => {} });
    newer.publish(qrState);
    older.close();
    older.publish({ mode: 'none', qrUrl: null, email: null });
    link.chooseMode('sale-T1', 'print');
    expect(chosen).toEqual(['print']);
    expect(link.stateOf('sale-T1')).toEqual(qrState);
  });
});
