import type { DoneScreen } from '../protocol';

/** What the customer did on this done screen; a new `doneId` starts afresh. */
export interface DoneProgress {
  /** The e-mail entry is open. */
  entering: boolean;
  /** The customer reopened the entry after an address was sent. */
  editing: boolean;
  /** An address was confirmed here. */
  emailSubmitted: boolean;
  /** The customer closed the entry without an address. */
  entryCancelled: boolean;
  /** A `receipt-choice` or `receipt-email` was sent. */
  choiceSent: boolean;
  /** "Done" was pressed on the QR screen. */
  qrDone: boolean;
}

export const FRESH_DONE_PROGRESS: DoneProgress = {
  entering: false,
  editing: false,
  emailSubmitted: false,
  entryCancelled: false,
  choiceSent: false,
  qrDone: false,
};

export type DoneView =
  | 'qr'
  | 'wait-qr'
  | 'wait-verify'
  | 'wait-generic'
  | 'wait-sending'
  | 'email-entry'
  | 'sent'
  | 'choice'
  | 'thanks';

export const WAITING_VIEWS: ReadonlySet<DoneView> = new Set(['wait-qr', 'wait-verify', 'wait-generic', 'wait-sending']);

/** The first rule that applies, from the till's receipt state and what the customer did here. */
export function doneView(receipt: DoneScreen['receipt'], progress: DoneProgress): DoneView {
  if (receipt.qrUrl) return progress.qrDone ? 'thanks' : 'qr';
  if (receipt.mode === 'qr') return 'wait-qr';
  if (receipt.mode === 'email') {
    const email = receipt.email;
    if (!email) {
      if (progress.emailSubmitted) return 'wait-verify';
      if (progress.entryCancelled || !receipt.offered.includes('email')) return 'wait-generic';
      return 'email-entry';
    }
    if (email.state === 'sent') return 'sent';
    if (progress.editing && email.state !== 'sending') return 'email-entry';
    if (email.state === 'sending') return 'wait-sending';
    return 'wait-verify';
  }
  if (receipt.mode === null && receipt.offered.length > 0) {
    if (progress.choiceSent) return progress.emailSubmitted ? 'wait-verify' : 'wait-generic';
    if (progress.entering) return 'email-entry';
    return 'choice';
  }
  return 'thanks';
}

const CHOICE_ORDER = ['print', 'email', 'qr', 'none'] as const;

/** The offered modes in the order the buttons show them. */
export const choiceButtons = (offered: readonly string[]) => CHOICE_ORDER.filter((mode) => offered.includes(mode));
