import type { TicketActivity } from '../../boot/calm-state.ts';
import { hasTerminalCapture, type TicketState } from './ticket-state.ts';

/** What of the ticket keeps the till from being interrupted. */
export function ticketActivityOf(ticket: TicketState): TicketActivity {
  return {
    lines: ticket.cart.length + ticket.packs.length,
    cardCapture: hasTerminalCapture(ticket),
    context: ticket.context !== null,
    paymentPanelOpen: ticket.showPayment,
    paymentLines: ticket.paymentLines.length,
    customer: ticket.customer !== null,
    discountOrPromo: ticket.discount !== null || ticket.appliedPromoCode !== null,
    note: ticket.note !== null,
    unitMarking: Object.values(ticket.unitMarkings).some((marking) => marking.trim() !== ''),
  };
}
