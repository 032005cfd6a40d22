/**
 * The rules of receipt delivery that hold without a screen: the modes, how the e-mail states of
 * one delivery's documents combine, when the customer's consent to offers is recorded, and what
 * the customer display is told.
 */
import type { DisplayReceipt, ReceiptEmailState, ReceiptMode } from '../../customer-display/protocol/messages.ts';
import type { EmailSendState } from '../../email/document-email-sender.ts';
import { sameAddress } from '../../email/email-address.ts';

export type { ReceiptMode } from '../../customer-display/protocol/messages.ts';
export const RECEIPT_MODES: readonly ReceiptMode[] = ['none', 'print', 'email', 'qr'];

/** The keys of the success screen that pick a mode (the gift receipt has G). */
export const MODE_SHORTCUT_KEYS: Readonly<Partial<Record<ReceiptMode, string>>> = { print: 't', email: 'e', qr: 'q' };

/**
 * One state for the documents of a delivery (an exchange mails its sale and its refund): the
 * first error, else sending, else queued, else sent once every one is sent, else idle.
 */
export function combinedEmailState(states: readonly EmailSendState[]): EmailSendState {
  const error = states.find((state) => state.kind === 'error');
  if (error) return error;
  if (states.some((state) => state.kind === 'sending')) return { kind: 'sending' };
  const queued = states.filter((state) => state.kind === 'queued');
  if (queued.length > 0) return { kind: 'queued', retrying: queued.some((state) => state.retrying) };
  if (states.length > 0 && states.every((state) => state.kind === 'sent')) return states[0]!;
  return { kind: 'idle' };
}

/** Accepted by the service, whether or not delivered yet. */
export const reachedService = (state: EmailSendState) => state.kind === 'queued' || state.kind === 'sent';

/** What the customer typed on the display. */
export interface DisplayTypedAddress {
  address: string;
  offersAccepted: boolean;
}

/**
 * Consent to offers is recorded once the receipt went (or is on its way) to exactly the address
 * the customer typed, when they accepted offers: never for an address the cashier chose.
 */
export function consentDue(typed: DisplayTypedAddress | null, sentTo: string | null, state: EmailSendState): boolean {
  return typed !== null && sentTo !== null && typed.offersAccepted && reachedService(state) && sameAddress(typed.address, sentTo);
}

/** The customer display's copy of the delivery: the part of its done screen the panel owns. */
export type ReceiptDisplayState = Pick<DisplayReceipt, 'mode' | 'qrUrl' | 'email'>;

export const displayEmailState = (state: EmailSendState): ReceiptEmailState => {
  switch (state.kind) {
    case 'sent':
      return 'sent';
    case 'error':
      return 'failed';
    case 'idle':
      return 'awaiting-cashier';
    default:
      return 'sending';
  }
};

export interface DeliveryFacts {
  mode: ReceiptMode;
  /** Whether a person picked the mode (the shop default does not count for `none`). */
  pickedByHand: boolean;
  qrUrl: string | null;
  email: EmailSendState;
  /** The address the receipt goes (or went) to. */
  address: string | null;
  typed: DisplayTypedAddress | null;
}

/**
 * The display hears of the e-mail only about the address its customer proposed: how that send
 * goes, or that the cashier has it in hand while the receipt goes nowhere or to another address.
 */
export function receiptDisplayState(facts: DeliveryFacts): ReceiptDisplayState {
  const mode = facts.mode === 'none' && !facts.pickedByHand ? null : facts.mode;
  const typed = facts.mode === 'email' ? facts.typed : null;
  return {
    mode,
    qrUrl: facts.qrUrl,
    email: typed && {
      address: typed.address,
      state: sameAddress(typed.address, facts.address) ? displayEmailState(facts.email) : 'awaiting-cashier',
    },
  };
}
