// The ticket as the till keeps it while the interface runs: one store outside the screen, so leaving
// the till does not clear it. Operations replace the state; some bump the generation, which resets
// the screen's transient inputs.

import {
  dropsStore,
  heldListOf,
  holdTicket,
  readHeldStore,
  resumeTicket,
  writeHeldStore,
  type HeldClock,
  type HeldStorage,
  type HeldStore,
  type HeldTicket,
  type HoldOutcome,
  type ResumeOutcome,
  type SessionKnowledge,
} from './held-tickets.ts';
import {
  BLANK_TICKET,
  BLANK_VAT,
  type BalanceContext,
  type ContextKind,
  type ConversionContext,
  type DepositContext,
  type QuoteEditContext,
  type ReturnContext,
  type SpecialOrderContext,
  type TicketContext,
  type TicketCustomerRecord,
  type TicketState,
} from './ticket-state.ts';

export interface TillTicketState {
  readonly ticket: TicketState;
  readonly generation: number;
  readonly resetRequested: boolean;
  readonly session: SessionKnowledge;
  /** The stored held tickets as last read or written, whatever session they belong to. */
  readonly heldStore: HeldStore | null;
}

export interface TicketStoreOptions {
  readonly storage: HeldStorage;
  readonly heldKey: string;
  readonly clock: HeldClock;
  /** The ticket to start from (one sent before a restart, its outcome still unknown). */
  readonly initialTicket?: TicketState;
}

type FieldSetter<K extends keyof TicketState> = (value: TicketState[K]) => void;

const sameVatIdentity = (a: TicketCustomerRecord | null, b: TicketCustomerRecord | null) =>
  a !== null && b !== null && a.id === b.id && (a.vat_number ?? null) === (b.vat_number ?? null) && (a.billing_country ?? null) === (b.billing_country ?? null);

export function createTicketStore(options: TicketStoreOptions) {
  const { storage, heldKey, clock, initialTicket } = options;
  let state: TillTicketState = {
    ticket: initialTicket ?? BLANK_TICKET,
    generation: 0,
    resetRequested: false,
    session: { state: 'loading' },
    heldStore: readHeldStore(storage, heldKey),
  };
  const listeners = new Set<() => void>();

  const commit = (next: Partial<TillTicketState>) => {
    state = { ...state, ...next };
    for (const listener of listeners) listener();
  };
  const setTicket = (ticket: TicketState, bump = false) => commit({ ticket, ...(bump ? { generation: state.generation + 1 } : {}) });
  const field =
    <K extends keyof TicketState>(key: K): FieldSetter<K> =>
    (value) =>
      setTicket({ ...state.ticket, [key]: value });

  /** Sets its own kind's context; clearing (null) only clears when that kind is the one set. */
  const contextSetter =
    <K extends ContextKind>(kind: K) =>
    (context: Extract<TicketContext, { kind: K }>['context'] | null) => {
      if (context) setTicket({ ...state.ticket, context: { kind, context } as TicketContext });
      else if (state.ticket.context?.kind === kind) setTicket({ ...state.ticket, context: null });
    };

  const heldTickets = (): readonly HeldTicket[] => heldListOf(state.heldStore, state.session);

  const saveHeld = (tickets: readonly HeldTicket[]): HeldStore | null => {
    if (state.session.state !== 'open') return null;
    const store: HeldStore = { registerSessionId: state.session.sessionId, tickets };
    return writeHeldStore(storage, heldKey, store) ? store : null;
  };

  return {
    getState: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    heldTickets,

    replaceTicket: (ticket: TicketState) => setTicket(ticket),
    setCart: field('cart'),
    setPacks: field('packs'),
    setVat: field('vat'),
    setDiscount: field('discount'),
    setAppliedPromoCode: field('appliedPromoCode'),
    setNote: field('note'),
    setUnitMarkings: field('unitMarkings'),
    setServicedItem: field('servicedItem'),
    setTradeIn: field('tradeIn'),
    setTradeInSeller: field('tradeInSeller'),
    setPaymentLines: field('paymentLines'),
    setShowPayment: field('showPayment'),
    /** A VAT exemption stays only for the same record with the same VAT number and billing country. */
    setSelectedCustomer(customer: TicketCustomerRecord | null) {
      const vat = sameVatIdentity(state.ticket.customer, customer) ? state.ticket.vat : BLANK_VAT;
      setTicket({ ...state.ticket, customer, vat });
    },
    setBalanceContext: contextSetter('balance') as (context: BalanceContext | null) => void,
    setDepositContext: contextSetter('deposit') as (context: DepositContext | null) => void,
    setConversionContext: contextSetter('conversion') as (context: ConversionContext | null) => void,
    setReturnContext: contextSetter('return') as (context: ReturnContext | null) => void,
    setQuoteEditContext: contextSetter('quote_edit') as (context: QuoteEditContext | null) => void,
    setSpecialOrderDraft: contextSetter('special_order') as (context: SpecialOrderContext | null) => void,
    clearContext: () => setTicket({ ...state.ticket, context: null }),

    reset: () => commit({ ticket: BLANK_TICKET, generation: state.generation + 1, resetRequested: false }),
    requestReset: () => commit({ resetRequested: true }),
    cancelResetRequest: () => commit({ resetRequested: false }),
    clearForQuote: () =>
      setTicket({ ...state.ticket, cart: [], packs: [], customer: null, discount: null, appliedPromoCode: null, note: null, vat: BLANK_VAT }, true),

    /** Binds the held tickets to the till's session once it is known; a lookup in doubt keeps them. */
    syncSession(session: SessionKnowledge) {
      const current = state.session;
      if (current.state === session.state && (current.state !== 'open' || (session.state === 'open' && current.sessionId === session.sessionId))) return;
      if (dropsStore(state.heldStore, session)) {
        storage.remove(heldKey);
        commit({ session, heldStore: null });
      } else commit({ session });
    },

    hold(totalCents: number): HoldOutcome {
      const outcome = holdTicket(state.ticket, totalCents, heldTickets(), state.session, clock);
      if (!outcome.ok) return outcome;
      const saved = saveHeld(outcome.tickets);
      if (!saved) return { ok: false, reason: 'not_saved' };
      commit({ heldStore: saved, ticket: BLANK_TICKET, generation: state.generation + 1, resetRequested: false });
      return outcome;
    },

    resume(id: string, currentTotalCents: number): ResumeOutcome {
      const outcome = resumeTicket(state.ticket, currentTotalCents, id, heldTickets(), clock);
      if (!outcome.ok) return outcome;
      // Unwritten, the list on disk would lose the ticket in progress, or bring the resumed one back after a restart.
      const saved = saveHeld(outcome.tickets);
      if (!saved) return { ok: false, reason: 'not_saved' };
      commit({ heldStore: saved, ticket: outcome.ticket, generation: state.generation + 1, resetRequested: false });
      return outcome;
    },

    discardHeld(id: string) {
      const tickets = heldTickets().filter((held) => held.id !== id);
      const heldStore = saveHeld(tickets) ?? (state.session.state === 'open' ? { registerSessionId: state.session.sessionId, tickets } : state.heldStore);
      commit({ heldStore });
    },
  };
}

export type TicketStore = ReturnType<typeof createTicketStore>;
