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

let paymentInFlight = false;
const listeners = new Set<() => void>();

/** The frame publishes this on every render; the forced-update gate waits for it to clear. */
export function publishPaymentInFlight(value: boolean): void {
  if (value === paymentInFlight) return;
  paymentInFlight = value;
  for (const listener of listeners) listener();
}

export function isPaymentInFlight(): boolean {
  return paymentInFlight;
}

export function subscribePaymentInFlight(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
