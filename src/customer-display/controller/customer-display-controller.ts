import {
  DEFAULT_DISPLAY_SHOP_SETTINGS,
  DISPLAY_PROTOCOL_VERSION,
  isDisplayEnvelope,
  nextSeq,
  readDisplayEnvelope,
  type CardWaitScreen,
  type DisplayEnvelope,
  type DisplayLink,
  type DisplayScreen,
  type DisplayShopSettings,
  type DisplaySnapshot,
  type DisplaySource,
  type DisplayToTillMessage,
  type DoneScreen,
  type SelfEntryScreen,
  type SignatureScreen,
} from '../protocol';

export const PRESENCE_TIMEOUT_MS = 15_000;
export const DONE_TIMEOUT_MS = 180_000;
export const THANK_YOU_HOLD_MS = 20_000;
export const CUSTOMER_WAIT_MS = 180_000;

export interface DisplayIdentity {
  shop: { name: string; logoUrl: string | null };
  money: DisplaySnapshot['money'];
}

type Message<T extends DisplayToTillMessage['type']> = Extract<DisplayToTillMessage, { type: T }>;
export type SignatureMessage = Message<'signature-submit' | 'signature-cancel' | 'signature-active'>;
export type SelfEntryMessage = Message<'self-entry-draft' | 'self-entry-submit' | 'self-entry-cancel'>;
export type ReceiptMessage = Message<'receipt-choice' | 'receipt-email'>;
/** How a signature reached the till: the local display window or a LAN device. */
export type SignatureChannel = 'customer_display' | 'lan_display';

export type SignatureRequest = Omit<SignatureScreen, 'type' | 'waiting'>;
export type CardWaitRequest = Omit<CardWaitScreen, 'type'>;

type Timer = ReturnType<typeof setTimeout>;

const emailAwaited = (screen: DoneScreen) => screen.receipt.email?.state === 'awaiting-cashier' || screen.receipt.email?.state === 'sending';

/** The customer has the receipt: printed, sent, or none wanted (picked by hand). A QR code stays up to be scanned. */
const receiptSettled = (receipt: DoneScreen['receipt']) =>
  (receipt.offered.length > 0 && (receipt.mode === 'print' || receipt.mode === 'none')) || receipt.email?.state === 'sent';

/** The done screen once the customer can no longer pick or type anything for the receipt. */
const withoutReceipt = (screen: DoneScreen): DoneScreen => ({
  ...screen,
  receipt: { offered: [], mode: 'none', qrUrl: null, email: null, consentOffered: false },
});

/** Calls each handler; one that throws neither stops the others nor reaches the link. */
function tell<A extends unknown[]>(handlers: Set<(...args: A) => void>, ...args: A): void {
  for (const handler of [...handlers]) {
    try {
      handler(...args);
    } catch {
      // A screen's handler failing must not disturb the display link or the other screens.
    }
  }
}

function subscribeTo<T>(handlers: Set<T>, handler: T): () => void {
  handlers.add(handler);
  return () => void handlers.delete(handler);
}

/**
 * What the customer sees, owned by one object: the base screen the till builds, the overlays a
 * screen raises (signature over card wait over self-entry), presence of the displays, and the
 * timers that end a finished sale's screens.
 */
export class CustomerDisplayController {
  private identity: DisplayIdentity | null = null;
  private settings: DisplayShopSettings = DEFAULT_DISPLAY_SHOP_SETTINGS;
  private screen: DisplayScreen | null = null;
  private signature: SignatureScreen | null = null;
  private cardWait: CardWaitScreen | null = null;
  private selfEntry: SelfEntryScreen | null = null;
  private seq = 0;
  private lastPosted: string | null = null;
  private readonly presence = new Map<DisplaySource, Timer>();
  private doneTimer: Timer | null = null;
  private holdTimer: Timer | null = null;
  private selfEntryWait: Timer | null = null;
  private signatureWait: Timer | null = null;
  private expiredDoneId: string | null = null;
  private abandonedWaitDoneId: string | null = null;
  private readonly inboundHandlers = new Set<(message: ReceiptMessage, seq: number) => void>();
  private readonly selfEntryHandlers = new Set<(message: SelfEntryMessage) => void>();
  private readonly signatureHandlers = new Set<(message: SignatureMessage, channel: SignatureChannel) => void>();
  private readonly presenceListeners = new Set<() => void>();
  private readonly unsubscribeLink: () => void;

  constructor(
    private readonly link: DisplayLink,
    private readonly clock: () => number = Date.now,
  ) {
    this.unsubscribeLink = link.subscribe((message, source) => this.receive(message, source));
  }

  setIdentity(identity: DisplayIdentity): void {
    this.identity = structuredClone(identity);
    this.flush();
  }

  setSettings(settings: DisplayShopSettings): void {
    this.settings = { ...settings };
    this.flush();
  }

  /** The base screen; an idle right after a done screen first holds the thank-you for a while. */
  show(screen: DisplayScreen): void {
    if (screen.type === 'idle' && this.screen?.type === 'done') this.holdThanks(this.screen);
    else this.apply(screen);
  }

  idle(): void {
    this.dropSelfEntry();
    this.dropSignature();
    this.cardWait = null;
    this.apply({ type: 'idle' });
  }

  idleIfFresh(): void {
    if (this.screen === null) this.idle();
  }

  beginCardWait(request: CardWaitRequest): void {
    this.cardWait = { type: 'card-wait', ...request };
    this.flush();
  }

  endCardWait(requestId: string): void {
    if (this.cardWait?.requestId !== requestId) return;
    this.cardWait = null;
    this.flush();
  }

  beginSignature(request: SignatureRequest): void {
    this.dropSignature();
    this.signature = { type: 'signature', ...request, waiting: false };
    this.flush();
  }

  holdSignature(requestId: string): void {
    if (this.signature?.requestId !== requestId || this.signature.waiting) return;
    this.signature = { ...this.signature, waiting: true };
    this.signatureWait = setTimeout(() => {
      this.signatureWait = null;
      this.signature = null;
      this.flush();
    }, CUSTOMER_WAIT_MS);
    this.flush();
  }

  endSignature(requestId: string): void {
    if (this.signature?.requestId !== requestId) return;
    this.dropSignature();
    this.flush();
  }

  beginSelfEntry(entryId: string, phoneCountry: string): void {
    this.dropSelfEntry();
    this.selfEntry = { type: 'self-entry', entryId, waiting: false, phoneCountry };
    this.flush();
  }

  holdSelfEntry(entryId: string): void {
    if (this.selfEntry?.entryId !== entryId || this.selfEntry.waiting) return;
    this.selfEntry = { ...this.selfEntry, waiting: true };
    this.restartSelfEntryWait();
    this.flush();
  }

  endSelfEntry(entryId: string): void {
    if (this.selfEntry?.entryId !== entryId) return;
    this.dropSelfEntry();
    this.flush();
  }

  onSignature(handler: (message: SignatureMessage, channel: SignatureChannel) => void): () => void {
    return subscribeTo(this.signatureHandlers, handler);
  }

  onSelfEntry(handler: (message: SelfEntryMessage) => void): () => void {
    return subscribeTo(this.selfEntryHandlers, handler);
  }

  /** The receipt answers of the displays, with the `seq` of the snapshot shown when each arrived. */
  onInbound(handler: (message: ReceiptMessage, seq: number) => void): () => void {
    return subscribeTo(this.inboundHandlers, handler);
  }

  isDisplayPresent(): boolean {
    return this.presence.size > 0;
  }

  subscribePresence(listener: () => void): () => void {
    return subscribeTo(this.presenceListeners, listener);
  }

  dispose(): void {
    for (const timer of [this.doneTimer, this.holdTimer, this.selfEntryWait, this.signatureWait, ...this.presence.values()]) {
      if (timer !== null) clearTimeout(timer);
    }
    this.doneTimer = this.holdTimer = this.selfEntryWait = this.signatureWait = null;
    this.presence.clear();
    this.unsubscribeLink();
    this.link.close();
  }

  // ---- What is shown -----------------------------------------------------------------------

  private flush(): void {
    const shown = this.signature ?? this.cardWait ?? this.selfEntry ?? this.screen;
    if (!this.identity || !shown) return;
    const snapshot: DisplaySnapshot = { shop: { ...this.identity.shop, settings: this.settings }, money: this.identity.money, screen: shown };
    const json = JSON.stringify(snapshot);
    if (json === this.lastPosted) return;
    this.lastPosted = json;
    this.seq = nextSeq(this.seq, this.clock());
    this.link.post({ v: DISPLAY_PROTOCOL_VERSION, type: 'snapshot', seq: this.seq, snapshot });
  }

  private apply(next: DisplayScreen): void {
    if (next.type === 'done') {
      // A finished sale that timed out never comes back, however often the till re-renders it.
      if (next.doneId === this.expiredDoneId) return;
      if (receiptSettled(next.receipt)) {
        if (this.screen?.type === 'done' && this.screen.doneId !== next.doneId) this.dropSelfEntry();
        this.holdThanks(next);
        return;
      }
      const shown = next.doneId === this.abandonedWaitDoneId && emailAwaited(next) ? withoutReceipt(next) : next;
      const current = this.screen?.type === 'done' ? this.screen : null;
      if (current && current.doneId !== shown.doneId) this.dropSelfEntry();
      this.stopHold();
      if (current?.doneId !== shown.doneId || JSON.stringify(current.receipt) !== JSON.stringify(shown.receipt) || this.doneTimer === null) {
        this.armDoneTimer(shown);
      }
      this.screen = shown;
    } else {
      this.expiredDoneId = null;
      this.abandonedWaitDoneId = null;
      this.stopDoneTimer();
      this.stopHold();
      this.screen = next;
    }
    this.flush();
  }

  private expire(doneId: string): void {
    this.apply({ type: 'idle' });
    this.expiredDoneId = doneId;
  }

  private armDoneTimer(screen: DoneScreen): void {
    this.stopDoneTimer();
    const awaited = emailAwaited(screen);
    this.doneTimer = setTimeout(() => {
      this.doneTimer = null;
      const current = this.screen;
      // The customer was still typing an address: they keep the thanks, without the receipt choice.
      if (awaited && current?.type === 'done' && current.doneId === screen.doneId) {
        this.abandonedWaitDoneId = screen.doneId;
        this.apply(withoutReceipt(current));
      } else {
        this.expire(screen.doneId);
      }
    }, DONE_TIMEOUT_MS);
  }

  /** The sale is over for the customer (a new ticket, or the receipt settled): thanks a while, nothing left to pick. */
  private holdThanks(screen: DoneScreen): void {
    this.screen = withoutReceipt(screen);
    this.startHold(screen.doneId);
    this.flush();
  }

  private startHold(doneId: string, restart = false): void {
    if (this.holdTimer !== null && !restart) return;
    this.stopDoneTimer();
    this.stopHold();
    this.holdTimer = setTimeout(() => {
      this.holdTimer = null;
      this.expire(doneId);
    }, THANK_YOU_HOLD_MS);
  }

  /** The customer is still busy with a finished sale: its screen stays longer. */
  private keepAlive(doneId: string): void {
    const current = this.screen;
    if (current?.type !== 'done' || current.doneId !== doneId) return;
    if (this.holdTimer !== null) this.startHold(doneId, true);
    else if (this.doneTimer !== null) this.armDoneTimer(current);
  }

  private stopDoneTimer(): void {
    if (this.doneTimer !== null) clearTimeout(this.doneTimer);
    this.doneTimer = null;
  }

  private stopHold(): void {
    if (this.holdTimer !== null) clearTimeout(this.holdTimer);
    this.holdTimer = null;
  }

  private restartSelfEntryWait(): void {
    if (this.selfEntryWait !== null) clearTimeout(this.selfEntryWait);
    this.selfEntryWait = setTimeout(() => {
      this.selfEntryWait = null;
      this.selfEntry = null;
      this.flush();
    }, CUSTOMER_WAIT_MS);
  }

  private dropSelfEntry(): void {
    if (this.selfEntryWait !== null) clearTimeout(this.selfEntryWait);
    this.selfEntryWait = null;
    this.selfEntry = null;
  }

  private dropSignature(): void {
    if (this.signatureWait !== null) clearTimeout(this.signatureWait);
    this.signatureWait = null;
    this.signature = null;
  }

  // ---- What the displays send ----------------------------------------------------------------

  private receive(envelope: DisplayEnvelope, source: DisplaySource): void {
    if (!isDisplayEnvelope(envelope) || envelope.v !== DISPLAY_PROTOCOL_VERSION) return;
    if (envelope.type === 'bye') {
      this.leave(source);
      return;
    }
    this.markPresent(source);
    const message = readDisplayEnvelope(envelope);
    if (message) this.handle(message, source);
  }

  private markPresent(source: DisplaySource): void {
    const known = this.presence.get(source);
    if (known !== undefined) clearTimeout(known);
    this.presence.set(
      source,
      setTimeout(() => this.leave(source), PRESENCE_TIMEOUT_MS),
    );
    if (known === undefined) tell(this.presenceListeners);
  }

  private leave(source: DisplaySource): void {
    const timer = this.presence.get(source);
    if (timer === undefined) return;
    clearTimeout(timer);
    this.presence.delete(source);
    tell(this.presenceListeners);
  }

  private handle(message: DisplayToTillMessage, source: DisplaySource): void {
    switch (message.type) {
      case 'hello':
        // A display that just opened gets the current screen even when nothing changed.
        this.lastPosted = null;
        this.flush();
        return;
      case 'receipt-active':
        this.keepAlive(message.doneId);
        return;
      case 'self-entry-active':
        if (this.selfEntry?.entryId === message.entryId && this.selfEntry.waiting) this.restartSelfEntryWait();
        return;
      case 'self-entry-draft':
      case 'self-entry-submit':
      case 'self-entry-cancel':
        this.selfEntryMessage(message);
        return;
      case 'signature-submit':
      case 'signature-cancel':
      case 'signature-active':
        if (this.signature?.requestId !== message.requestId) return;
        tell(this.signatureHandlers, message, source === 'local' ? 'customer_display' : 'lan_display');
        return;
      case 'receipt-choice':
      case 'receipt-email':
        tell(this.inboundHandlers, message, this.seq);
        return;
      default:
        return;
    }
  }

  private selfEntryMessage(message: SelfEntryMessage): void {
    const entry = this.selfEntry;
    if (entry?.entryId !== message.entryId) return;
    if (message.type !== 'self-entry-cancel') {
      this.selfEntry = { ...entry, draft: message.draft };
      if (message.type === 'self-entry-draft' && this.screen?.type === 'done') this.keepAlive(this.screen.doneId);
      if (message.type === 'self-entry-submit' && entry.waiting) this.restartSelfEntryWait();
      this.flush();
    }
    tell(this.selfEntryHandlers, message);
  }
}
