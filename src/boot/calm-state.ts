import { createValueSignal } from '../services/signals.ts';

/** The parts of the current ticket that make it busy. */
export interface TicketActivity {
  lines: number;
  cardCapture: boolean;
  /** A balance, deposit, return or similar context is attached. */
  context: boolean;
  paymentPanelOpen: boolean;
  paymentLines: number;
  customer: boolean;
  discountOrPromo: boolean;
  note: boolean;
  unitMarking: boolean;
}

export interface TillBlockers {
  openSessionDialog: boolean;
  closeSessionDialog: boolean;
  endOfDayChecklist: boolean;
  sessionEnded: boolean;
  updateRequired: boolean;
  tillBusy: boolean;
  rentalScreen: boolean;
}

export interface CalmState {
  ticketCalm: boolean;
  blocked: boolean;
  paymentInFlight: boolean;
  quiet: boolean;
  tourRefusal: 'payment' | null;
}

/** Whether the till may be interrupted (update prompt, guided tours) right now. */
export function tillCalmState(ticket: TicketActivity, blockers: TillBlockers, signedIn: boolean, overlayOpen: boolean): CalmState {
  const paymentInFlight = ticket.cardCapture || ticket.paymentPanelOpen || ticket.paymentLines > 0;
  const ticketCalm =
    ticket.lines === 0 && !ticket.context && !paymentInFlight && !ticket.customer && !ticket.discountOrPromo && !ticket.note && !ticket.unitMarking;
  const blocked = Object.values(blockers).some(Boolean);
  return {
    ticketCalm,
    blocked,
    paymentInFlight,
    quiet: signedIn && ticketCalm && !blocked && !overlayOpen,
    tourRefusal: paymentInFlight ? 'payment' : null,
  };
}

/** What the frame last published of the till, for the parts that live outside it. */
export interface PublishedCalm {
  ticketCalm: boolean;
  paymentInFlight: boolean;
  tillBusy: boolean;
}

// Before the frame has drawn (and once it is gone), nothing is on a ticket.
export const NOTHING_ON_THE_TILL: PublishedCalm = { ticketCalm: true, paymentInFlight: false, tillBusy: false };

/**
 * Published by the frame on every change, cleared when it goes; the forced-update gate and the
 * Updates page read it.
 */
export const tillCalm = createValueSignal<PublishedCalm>(
  NOTHING_ON_THE_TILL,
  (a, b) => a.ticketCalm === b.ticketCalm && a.paymentInFlight === b.paymentInFlight && a.tillBusy === b.tillBusy,
);
