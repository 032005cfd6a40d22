// Parked tickets: at most six, kept in local storage for one cash session, under their own key in
// training. A park that cannot be written is refused, so no ticket silently vanishes at restart.

import { contextRulesOf, isBlankTicket, type TicketState } from './ticket-state.ts';

export const MAX_HELD_TICKETS = 6;

export interface HeldTicket {
  readonly id: string;
  readonly heldAt: string;
  readonly totalCents: number;
  readonly ticket: TicketState;
}

export interface HeldStore {
  readonly registerSessionId: string;
  readonly tickets: readonly HeldTicket[];
}

/** The storage the store is written to; `write` answers false when the browser refused it. */
export interface HeldStorage {
  read(key: string): string | null;
  write(key: string, value: string): boolean;
  remove(key: string): void;
}

/** Balance contexts parked before the amount to pay was split from the expected balance. */
function upgradeTicket(ticket: TicketState): TicketState {
  const context = ticket.context as { kind: string; context: Record<string, unknown> } | null;
  if (context?.kind !== 'balance' || typeof context.context.balanceCents !== 'number' || 'payCents' in context.context) return { ...ticket, showPayment: false };
  const { balanceCents, ...rest } = context.context;
  return { ...ticket, showPayment: false, context: { kind: 'balance', context: { ...rest, payCents: balanceCents, expectedBalanceCents: balanceCents } } as TicketState['context'] };
}

/** The JSON stored under a key, or null when it is missing or unreadable. */
export function readStoredValue(storage: HeldStorage, key: string): unknown {
  const text = storage.read(key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

/** The stored store, or null when it is missing, unreadable or not of the expected shape. */
export function readHeldStore(storage: HeldStorage, key: string): HeldStore | null {
  const parsed = readStoredValue(storage, key);
  if (typeof parsed !== 'object' || parsed === null) return null;
  const { registerSessionId, tickets } = parsed as { registerSessionId?: unknown; tickets?: unknown };
  if (typeof registerSessionId !== 'string' || !Array.isArray(tickets)) return null;
  return { registerSessionId, tickets: (tickets as HeldTicket[]).map((held) => ({ ...held, ticket: upgradeTicket(held.ticket) })) };
}

/** Writes the store; an empty list removes the key. False when the browser refused the write. */
export function writeHeldStore(storage: HeldStorage, key: string, store: HeldStore): boolean {
  if (store.tickets.length === 0) {
    storage.remove(key);
    return true;
  }
  return storage.write(key, JSON.stringify(store));
}

/** What the till knows of its cash session; only `open` gives an id to bind the store to. */
export type SessionKnowledge = { readonly state: 'loading' | 'unknown' } | { readonly state: 'none' } | { readonly state: 'open'; readonly sessionId: string };

/** The tickets the till shows: those of the store when it belongs to the open session. */
export function heldListOf(store: HeldStore | null, session: SessionKnowledge): readonly HeldTicket[] {
  return store && session.state === 'open' && store.registerSessionId === session.sessionId ? store.tickets : [];
}

/** Once the session is known, a store of another session (or any store with no session open) goes. */
export function dropsStore(store: HeldStore | null, session: SessionKnowledge): boolean {
  if (!store) return false;
  if (session.state === 'none') return true;
  return session.state === 'open' && store.registerSessionId !== session.sessionId;
}

export type HoldRefusal = 'blank' | 'payment' | 'balance' | 'quote' | 'return' | 'special_order' | 'full' | 'not_saved';
export type ResumeRefusal = 'payment' | 'balance' | 'quote' | 'return' | 'special_order' | 'unknown' | 'not_saved';

const blockerOf = (ticket: TicketState) => contextRulesOf(ticket).holdBlocker;

export function holdRefusal(ticket: TicketState, held: readonly HeldTicket[], session: SessionKnowledge): HoldRefusal | null {
  if (session.state !== 'open' || isBlankTicket(ticket)) return 'blank';
  if (ticket.paymentLines.length > 0) return 'payment';
  const blocker = blockerOf(ticket);
  if (blocker) return blocker;
  return held.length >= MAX_HELD_TICKETS ? 'full' : null;
}

export function resumeRefusal(ticket: TicketState): ResumeRefusal | null {
  if (ticket.paymentLines.length > 0) return 'payment';
  return blockerOf(ticket);
}

export interface HeldClock {
  readonly newId: () => string;
  readonly now: () => string;
}

const heldEntry = (ticket: TicketState, totalCents: number, clock: HeldClock): HeldTicket => ({
  id: clock.newId(),
  heldAt: clock.now(),
  totalCents,
  ticket: { ...ticket, showPayment: false },
});

export type HoldOutcome = { readonly ok: true; readonly tickets: readonly HeldTicket[] } | { readonly ok: false; readonly reason: HoldRefusal };

/** The held list after parking the ticket; the caller then resets the current ticket. */
export function holdTicket(ticket: TicketState, totalCents: number, held: readonly HeldTicket[], session: SessionKnowledge, clock: HeldClock): HoldOutcome {
  const refusal = holdRefusal(ticket, held, session);
  if (refusal) return { ok: false, reason: refusal };
  return { ok: true, tickets: [...held, heldEntry(ticket, totalCents, clock)] };
}

export type ResumeOutcome =
  | { readonly ok: true; readonly tickets: readonly HeldTicket[]; readonly ticket: TicketState }
  | { readonly ok: false; readonly reason: ResumeRefusal };

/** Takes a held ticket back; a current ticket that is not blank takes its place in the list. */
export function resumeTicket(current: TicketState, currentTotalCents: number, id: string, held: readonly HeldTicket[], clock: HeldClock): ResumeOutcome {
  const index = held.findIndex((entry) => entry.id === id);
  if (index < 0) return { ok: false, reason: 'unknown' };
  const refusal = resumeRefusal(current);
  if (refusal) return { ok: false, reason: refusal };
  const tickets = isBlankTicket(current) ? held.filter((_, at) => at !== index) : held.map((entry, at) => (at === index ? heldEntry(current, currentTotalCents, clock) : entry));
  return { ok: true, tickets, ticket: held[index]!.ticket };
}

/** The chip's label: the customer, else the first line with "+n" for the rest, else the first pack. */
export function heldLabel(held: HeldTicket, lineName: (line: TicketState['cart'][number]) => string): string {
  const { ticket } = held;
  if (ticket.customer) return ticket.customer.name;
  const first = ticket.cart[0];
  if (first) {
    const others = ticket.cart.length - 1 + ticket.packs.length;
    return others > 0 ? `${lineName(first)} +${others}` : lineName(first);
  }
  return ticket.packs[0]?.product.name ?? '';
}
