// One terminal payment at a time for this till: its start, its follow, its cancel and how it ends,
// kept outside the panel so the customer display, the close guard and the till screen see it too.
//
// A start whose answer never came (no answer, the network, a 5xx) may still have reached the
// reader, as may a payment whose follow failed or stopped: before any new start the till asks for
// its pending payment and follows that instead, and reads the orphans again, so the customer is
// never charged twice.

import { ServiceAnswerError } from '../../services/remote-call.ts';
import type { CardPaymentState, CardReader, OrphanCardPayment, PendingCardPayment } from './card-payments.api.ts';
import { cardErrorKey, codeOf, DECLINE_CODES, failureKey, READER_CHOICE_CODES } from './card-errors.ts';
import { followPayment } from './payment-follow.ts';

/** A message stays this long. */
export const MESSAGE_MS = 5_000;

export interface PendingTerminal {
  readonly amountCents: number;
  /** None until the service answers the start. */
  readonly paymentIntentId: string | null;
  readonly phase: string;
  readonly stillValidating: boolean;
  readonly cancelSent: boolean;
}

export interface TerminalMessage {
  readonly key: string;
  readonly decline: boolean;
  readonly serial: number;
}

export interface TerminalState {
  readonly pending: PendingTerminal | null;
  readonly message: TerminalMessage | null;
  /** The service asked for a reader choice: no default is taken until the cashier picks. */
  readonly mustChoose: boolean;
  /**
   * A payment's outcome is unknown (its start's answer was lost, its follow failed or stopped) and
   * the pending lookup has not answered since: the next start asks it first.
   */
  readonly outcomeUnknown: boolean;
  readonly readers: readonly CardReader[] | null;
  readonly orphans: readonly OrphanCardPayment[];
}

export interface TerminalApi {
  readers(): Promise<CardReader[]>;
  start(amountCents: number, readerId: string | null): Promise<{ payment_intent_id: string }>;
  state(id: string): Promise<CardPaymentState>;
  pending(): Promise<PendingCardPayment | null>;
  cancel(id: string): Promise<void>;
  orphans(): Promise<OrphanCardPayment[]>;
}

export interface TerminalFlowOptions {
  api: TerminalApi;
  /** A captured payment becomes a terminal line of the ticket. */
  captured(state: CardPaymentState): void;
  /** Intent ids already on the ticket: a pending lookup that finds one of them follows nothing new. */
  onTicket(): readonly string[];
  declined(): void;
}

/**
 * Whether a start's failure leaves its outcome unknown, the payment perhaps running on the reader:
 * anything but a refusal the service answered in full (no answer, the network, a 5xx, a reply cut short).
 */
export const answerLost = (error: unknown) => !(error instanceof ServiceAnswerError) || error.status >= 500;

const INITIAL: TerminalState = { pending: null, message: null, mustChoose: false, outcomeUnknown: false, readers: null, orphans: [] };

export type StartOutcome = 'started' | 'resumed' | 'orphans' | 'refused' | 'busy';

export function createTerminalFlow(options: TerminalFlowOptions) {
  const { api } = options;
  let state: TerminalState = INITIAL;
  let serial = 0;
  let stopFollow: (() => void) | null = null;
  const listeners = new Set<() => void>();
  const set = (next: Partial<TerminalState>) => {
    state = { ...state, ...next };
    for (const listener of [...listeners]) listener();
  };
  const setPending = (next: Partial<PendingTerminal>) => state.pending && set({ pending: { ...state.pending, ...next } });

  const say = (key: string, decline = false) => {
    const message = { key, decline, serial: ++serial };
    set({ message });
    setTimeout(() => state.message === message && set({ message: null }), MESSAGE_MS);
  };

  async function refreshOrphans(): Promise<readonly OrphanCardPayment[]> {
    try {
      set({ orphans: await api.orphans() });
    } catch {
      // The list stays as it was; the next end reads it again.
    }
    return state.orphans;
  }

  async function refreshReaders(): Promise<void> {
    try {
      set({ readers: await api.readers() });
    } catch {
      set({ readers: [] });
    }
  }

  function ended(outcome: () => void) {
    stopFollow = null;
    set({ pending: null });
    outcome();
    void refreshOrphans();
  }

  function follow(id: string) {
    const stop = followPayment(id, {
      read: api.state,
      onProgress: (phase, stillValidating) => setPending({ phase, stillValidating }),
      onEnd: (payment) =>
        ended(() => {
          if (payment.status === 'succeeded') options.captured(payment);
          else if (payment.status === 'canceled') say('stripe.pay_error_canceled');
          else if (payment.status === 'timeout') say('stripe.pay_error_timeout');
          else if (payment.status === 'failed') {
            const decline = DECLINE_CODES.has(payment.failure_message ?? 'STRIPE_CARD_DECLINED');
            say(failureKey(payment.failure_message), decline);
            if (decline) options.declined();
          }
        }),
      onError: (error) =>
        ended(() => {
          set({ outcomeUnknown: true });
          say(cardErrorKey(error));
        }),
    });
    if (stop) stopFollow = stop;
  }

  /** Asks the service for this till's unfinished payment and follows it; what it found. */
  async function lookUpPending(): Promise<'followed' | 'none' | 'failed'> {
    let found: PendingCardPayment | null;
    try {
      found = await api.pending();
    } catch {
      return 'failed';
    }
    set({ outcomeUnknown: false });
    if (!found || options.onTicket().includes(found.payment_intent_id)) return 'none';
    set({ pending: { amountCents: found.amount_cents, paymentIntentId: found.payment_intent_id, phase: found.phase || 'waiting', stillValidating: false, cancelSent: false } });
    follow(found.payment_intent_id);
    return 'followed';
  }

  /** After a lost answer: the pending payment is followed, or a captured one shows among the orphans. */
  async function recover(): Promise<'resumed' | 'orphans' | 'clear' | 'failed'> {
    const found = await lookUpPending();
    if (found === 'failed') {
      set({ pending: null });
      say('stripe.pay_error_connection');
      return 'failed';
    }
    const orphans = (await refreshOrphans()).filter((orphan) => !options.onTicket().includes(orphan.payment_intent_id));
    if (found === 'followed') return 'resumed';
    set({ pending: null });
    return orphans.length > 0 ? 'orphans' : 'clear';
  }

  async function start(amountCents: number, readerId: string | null): Promise<StartOutcome> {
    if (state.pending) return 'busy';
    if (state.outcomeUnknown) {
      const recovered = await recover();
      if (recovered === 'resumed' || recovered === 'orphans') return recovered;
      if (recovered === 'failed') return 'refused';
    }
    set({ pending: { amountCents, paymentIntentId: null, phase: 'waiting', stillValidating: false, cancelSent: false } });
    let started: { payment_intent_id: string };
    try {
      started = await api.start(amountCents, readerId);
    } catch (error) {
      if (answerLost(error)) {
        set({ outcomeUnknown: true });
        const recovered = await recover();
        if (recovered === 'clear') say('stripe.pay_error_connection');
        return recovered === 'resumed' || recovered === 'orphans' ? recovered : 'refused';
      }
      set({ pending: null });
      const code = codeOf(error instanceof Error ? error.message : '');
      if (code && READER_CHOICE_CODES.has(code)) {
        set({ mustChoose: true });
        void refreshReaders();
      }
      say(cardErrorKey(error));
      return 'refused';
    }
    setPending({ paymentIntentId: started.payment_intent_id });
    follow(started.payment_intent_id);
    return 'started';
  }

  /** The cashier's cancel: sent once; the poll then reports the end. */
  async function cancel(): Promise<void> {
    const id = state.pending?.paymentIntentId;
    if (!id || state.pending?.cancelSent) return;
    setPending({ cancelSent: true });
    try {
      await api.cancel(id);
    } catch (error) {
      say(cardErrorKey(error));
    }
  }

  return {
    get: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start,
    cancel,
    refreshReaders,
    refreshOrphans,
    /** When the till opens: an unfinished payment of this till is followed again. */
    resume: async () => {
      if (!state.pending) await lookUpPending();
    },
    /** The panel went away: the follow stops (the pending lookup finds the payment again). */
    stop() {
      stopFollow?.();
      stopFollow = null;
      if (state.pending) set({ pending: null, outcomeUnknown: true });
    },
    /** The cashier picked a reader: defaults apply again on the next start. */
    choiceMade: () => set({ mustChoose: false }),
    dropOrphan: (id: string) => set({ orphans: state.orphans.filter((orphan) => orphan.payment_intent_id !== id) }),
    say,
  };
}

export type TerminalFlow = ReturnType<typeof createTerminalFlow>;
