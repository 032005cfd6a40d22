import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DisplayReceipt, DisplayScreen, DoneScreen } from '../protocol';
import { CustomerDisplayController, type DisplayIdentity } from './customer-display-controller';
import { fakeDisplayLink } from './fake-display-link';

const IDENTITY: DisplayIdentity = { shop: { name: 'Atelier', logoUrl: null }, money: { currency: 'EUR', locale: 'fr-FR', legalCountryCode: 'FR' } };
const CART: DisplayScreen = { type: 'cart', kind: 'sale', lines: [], totals: { reductions: [], ecoPartCents: 0, subtotalCents: 0, totalTtcCents: 0 } };
const OFFERED: DisplayReceipt = { offered: ['none', 'print', 'email'], mode: null, qrUrl: null, email: null, consentOffered: true };

function done(doneId: string, receipt: DisplayReceipt = OFFERED): DoneScreen {
  return { type: 'done', doneId, kind: 'sale', receiptNumber: doneId, totalTtcCents: 1200, changeCents: 0, creditNote: null, receipt };
}

const shownType = (screen: DisplayScreen | undefined) => (screen?.type === 'done' ? `done:${screen.doneId}${screen.receipt.offered.length ? '' : ':plain'}` : screen?.type);

let link: ReturnType<typeof fakeDisplayLink>;
let controller: CustomerDisplayController;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000);
  link = fakeDisplayLink();
  controller = new CustomerDisplayController(link.link);
  controller.setIdentity(IDENTITY);
});
afterEach(() => {
  controller.dispose();
  vi.useRealTimers();
});

/** Each step acts, lets time pass, then names the screen the displays last received. */
type Step = { act?: () => void; waitMs?: number; shows: string | undefined };

function play(steps: Step[]) {
  for (const [index, step] of steps.entries()) {
    step.act?.();
    if (step.waitMs) vi.advanceTimersByTime(step.waitMs);
    expect(shownType(link.shown()), `step ${index}`).toBe(step.shows);
  }
}

describe('the end of a sale on the display', () => {
  it.each<[string, () => Step[]]>([
    [
      'an empty ticket after a sale keeps the thanks 20 s, restarted by the display, then idle for good',
      () => [
        { act: () => controller.show(done('sale-1')), shows: 'done:sale-1' },
        // The next ticket has begun: the thanks stay, the receipt choice of the sale before goes.
        { act: () => controller.show({ type: 'idle' }), waitMs: 15_000, shows: 'done:sale-1:plain' },
        { act: () => link.send({ type: 'receipt-active', doneId: 'sale-1' }), waitMs: 15_000, shows: 'done:sale-1:plain' },
        { waitMs: 5_000, shows: 'idle' },
        // The till re-renders the same success: it stays gone.
        { act: () => controller.show(done('sale-1')), shows: 'idle' },
      ],
    ],
    [
      'a plain done screen goes idle after 180 s and does not come back',
      () => [
        { act: () => controller.show(done('sale-2')), waitMs: 179_999, shows: 'done:sale-2' },
        { waitMs: 1, shows: 'idle' },
        { act: () => controller.show(done('sale-2')), shows: 'idle' },
        { act: () => controller.show(done('sale-3')), shows: 'done:sale-3' },
      ],
    ],
    [
      'an e-mail awaited at 180 s strips the receipt part, then idle 180 s later',
      () => {
        const awaiting = done('sale-4', { ...OFFERED, mode: 'email', email: { address: 'a@b.fr', state: 'awaiting-cashier' } });
        return [
          { act: () => controller.show(awaiting), waitMs: 180_000, shows: 'done:sale-4:plain' },
          // The till still renders the awaited receipt: the customer no longer gets the choice.
          { act: () => controller.show(awaiting), waitMs: 179_000, shows: 'done:sale-4:plain' },
          { waitMs: 1_000, shows: 'idle' },
        ];
      },
    ],
    [
      'receipt-active during the done screen restarts its 180 s; one for another sale does not',
      () => [
        { act: () => controller.show(done('sale-5')), waitMs: 170_000, shows: 'done:sale-5' },
        { act: () => link.send({ type: 'receipt-active', doneId: 'sale-5' }), waitMs: 170_000, shows: 'done:sale-5' },
        { act: () => link.send({ type: 'receipt-active', doneId: 'sale-0' }), waitMs: 10_000, shows: 'idle' },
      ],
    ],
    [
      'a receipt sent by e-mail, or printed, ends the choice at once: thanks for 20 s, then idle, however often the till re-renders it',
      () => {
        const sent = done('sale-7', { ...OFFERED, mode: 'email', email: { address: 'a@b.fr', state: 'sent' } });
        const printed = done('sale-8', { ...OFFERED, mode: 'print' });
        return [
          { act: () => controller.show(done('sale-7')), shows: 'done:sale-7' },
          { act: () => controller.show(sent), waitMs: 10_000, shows: 'done:sale-7:plain' },
          { act: () => controller.show(sent), waitMs: 10_000, shows: 'idle' },
          { act: () => controller.show(sent), shows: 'idle' },
          { act: () => controller.show(printed), waitMs: 20_000, shows: 'idle' },
        ];
      },
    ],
    [
      'a QR code stays up to be scanned until the sale’s own time runs out',
      () => [
        { act: () => controller.show(done('sale-9', { ...OFFERED, offered: ['none', 'print', 'qr'], mode: 'qr', qrUrl: 'https://r/9' })), waitMs: 179_000, shows: 'done:sale-9' },
        { waitMs: 1_000, shows: 'idle' },
      ],
    ],
    [
      'a new cart during the hold replaces the thanks at once',
      () => [
        { act: () => controller.show(done('sale-6')), shows: 'done:sale-6' },
        { act: () => controller.show({ type: 'idle' }), waitMs: 1_000, shows: 'done:sale-6:plain' },
        { act: () => controller.show(CART), shows: 'cart' },
        { waitMs: 200_000, shows: 'cart' },
      ],
    ],
  ])('%s', (_name, steps) => play(steps()));
});

describe('snapshots', () => {
  it('sends nothing until identity and a screen are known, and never the same snapshot twice', () => {
    const quiet = fakeDisplayLink();
    const fresh = new CustomerDisplayController(quiet.link);
    fresh.show(CART);
    expect(quiet.posted).toHaveLength(0);
    fresh.setIdentity(IDENTITY);
    fresh.show(CART);
    fresh.setIdentity(IDENTITY);
    expect(quiet.posted).toHaveLength(1);
    expect(quiet.posted[0]).toMatchObject({ v: 1, type: 'snapshot', snapshot: { shop: { name: 'Atelier', settings: { offerSelfEntry: true } }, screen: CART } });
    fresh.dispose();
  });

  it('resends on hello with a new seq, and seq never falls when the clock steps back', () => {
    controller.show(CART);
    const first = link.posted.at(-1)!;
    vi.setSystemTime(500);
    link.send({ type: 'hello' });
    const second = link.posted.at(-1)!;
    expect(link.posted).toHaveLength(2);
    expect(second.snapshot).toEqual(first.snapshot);
    expect(second.seq).toBe(first.seq + 1);
  });
});

describe('presence', () => {
  it('lasts 15 s after the last message of each source, or until its bye', () => {
    const changes = vi.fn();
    controller.subscribePresence(changes);
    link.send({ type: 'presence' });
    vi.advanceTimersByTime(10_000);
    link.send({ type: 'some-future-type' }, 'local');
    link.send({ type: 'hello' }, 'lan:tablet');
    vi.advanceTimersByTime(14_999);
    expect(controller.isDisplayPresent()).toBe(true);
    link.send({ type: 'bye' }, 'lan:tablet');
    vi.advanceTimersByTime(1);
    expect(controller.isDisplayPresent()).toBe(false);
    expect(changes).toHaveBeenCalledTimes(4);
  });

  it('ignores a message of another version entirely', () => {
    link.send({ type: 'presence', v: 2 });
    expect(controller.isDisplayPresent()).toBe(false);
  });
});

describe('overlays', () => {
  const SIGNATURE = { requestId: 'signature-1', kind: 'rental', locale: 'fr', title: 'Contrat', summary: '', consentText: 'Lu et approuvé', signerName: 'Ana' };

  it('a signature hides the card wait and the self-entry; when it ends the card wait returns', () => {
    play([
      { act: () => controller.show(CART), shows: 'cart' },
      { act: () => controller.beginSelfEntry('self-entry-1', 'FR'), shows: 'self-entry' },
      { act: () => controller.beginCardWait({ requestId: 'card-wait-1', purpose: 'caution_hold', amountCents: 5000 }), shows: 'card-wait' },
      { act: () => controller.beginSignature(SIGNATURE), shows: 'signature' },
      { act: () => controller.endCardWait('card-wait-other'), shows: 'signature' },
      { act: () => controller.endSignature('signature-1'), shows: 'card-wait' },
      { act: () => controller.endCardWait('card-wait-1'), shows: 'self-entry' },
      { act: () => controller.idle(), shows: 'idle' },
    ]);
  });

  it('hands on signature messages for the current request only, with the channel of their source', () => {
    const received = vi.fn();
    controller.onSignature(received);
    controller.beginSignature(SIGNATURE);
    link.send({ type: 'signature-submit', requestId: 'signature-0', method: 'typed' });
    link.send({ type: 'signature-submit', requestId: 'signature-1', method: 'typed' }, 'lan:abc');
    link.send({ type: 'signature-cancel', requestId: 'signature-1' });
    expect(received.mock.calls).toEqual([
      [{ v: 1, type: 'signature-submit', requestId: 'signature-1', method: 'typed' }, 'lan_display'],
      [{ v: 1, type: 'signature-cancel', requestId: 'signature-1' }, 'customer_display'],
    ]);
  });

  it('a held signature or self-entry is dropped after 180 s of silence; activity restarts the self-entry wait', () => {
    controller.show(CART);
    controller.beginSignature(SIGNATURE);
    controller.holdSignature('signature-1');
    vi.advanceTimersByTime(180_000);
    expect(link.shown()?.type).toBe('cart');

    controller.beginSelfEntry('self-entry-2', 'BE');
    controller.holdSelfEntry('self-entry-2');
    vi.advanceTimersByTime(170_000);
    link.send({ type: 'self-entry-active', entryId: 'self-entry-2' });
    vi.advanceTimersByTime(170_000);
    expect(link.shown()).toMatchObject({ type: 'self-entry', waiting: true, phoneCountry: 'BE' });
    vi.advanceTimersByTime(10_000);
    expect(link.shown()?.type).toBe('cart');
  });

  it('self-entry drafts for the current entry are shown and handed on; a draft during a done screen keeps it alive', () => {
    const received = vi.fn();
    controller.onSelfEntry(received);
    controller.show(done('sale-7'));
    controller.beginSelfEntry('self-entry-3', 'FR');
    const draft = { firstName: 'Léa', lastName: '', email: '', phoneCountry: 'FR', phoneNational: '', marketingOptIn: false, field: 'firstName' };
    link.send({ type: 'self-entry-draft', entryId: 'self-entry-9', draft });
    vi.advanceTimersByTime(170_000);
    link.send({ type: 'self-entry-draft', entryId: 'self-entry-3', draft });
    expect(link.shown()).toMatchObject({ type: 'self-entry', draft: { firstName: 'Léa' } });
    expect(received).toHaveBeenCalledTimes(1);
    controller.endSelfEntry('self-entry-3');
    vi.advanceTimersByTime(170_000);
    expect(shownType(link.shown())).toBe('done:sale-7');
    // A new sale drops a self-entry raised over the previous one.
    controller.beginSelfEntry('self-entry-4', 'FR');
    controller.show(done('sale-8'));
    expect(shownType(link.shown())).toBe('done:sale-8');
  });

  it('a handler that throws does not stop the others; each answer comes with the seq of the snapshot shown', () => {
    const after = vi.fn();
    controller.onInbound(() => {
      throw new Error('panel gone');
    });
    controller.onInbound(after);
    controller.show(done('sale-1'));
    link.send({ type: 'receipt-choice', doneId: 'sale-1', mode: 'print' });
    expect(after).toHaveBeenCalledWith({ v: 1, type: 'receipt-choice', doneId: 'sale-1', mode: 'print' }, link.posted.at(-1)!.seq);
  });
});
