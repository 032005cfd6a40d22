// Starting a return of a sale on the till's ticket: whether the ticket can take it now, then the
// sale read and set as the ticket's return context, its customer brought along.

import { hasTerminalCapture, type TicketCustomerRecord, type TicketState } from '../ticket/ticket-state.ts';
import { EMPTY_SELECTION, type ReturnContext } from './return-context.ts';
import type { ReturnableSale } from './returns.api.ts';

/** Why the ticket cannot start a return now; each has its text (`START_REFUSAL_KEYS`). */
export type StartRefusal = 'no_session' | 'payment_started' | 'other_return' | 'ticket_busy' | 'all_returned' | 'lookup_failed';

export const START_REFUSAL_KEYS: Readonly<Record<StartRefusal, string>> = {
  no_session: 'return.start_no_session',
  payment_started: 'caisse.ticket_return_payment_started',
  other_return: 'caisse.ticket_return_other',
  ticket_busy: 'caisse.ticket_return_ticket_busy',
  all_returned: 'return.start_all_returned',
  lookup_failed: 'return.start_lookup_failed',
};

/**
 * What stops the ticket from taking a return of `saleId`, before the sale is read: no open drawer,
 * a payment begun on it (a terminal payment, tender lines, a recording in flight), a return of
 * another sale, or another context. The same sale's return already on the ticket is no refusal.
 */
export function startRefusalOf(ticket: TicketState, saleId: string, facts: { readonly sessionOpen: boolean; readonly recording: boolean }): StartRefusal | null {
  if (!facts.sessionOpen) return 'no_session';
  if (hasTerminalCapture(ticket) || ticket.paymentLines.length > 0 || facts.recording) return 'payment_started';
  if (ticket.context?.kind === 'return') return ticket.context.context.saleId === saleId ? null : 'other_return';
  if (ticket.context) return 'ticket_busy';
  return null;
}

export type StartOutcome =
  | { readonly outcome: 'refused'; readonly refusal: StartRefusal }
  | { readonly outcome: 'in_place' }
  | { readonly outcome: 'started'; readonly customerPreloadFailed: boolean };

/** The return context a read sale opens with: nothing chosen yet. */
export function returnContextOf(sale: ReturnableSale): ReturnContext {
  return {
    saleId: sale.sale_id,
    saleEntryId: sale.sale_entry_id,
    receiptNumber: sale.receipt_number,
    occurredAt: sale.occurred_at,
    customerId: sale.customer?.id ?? null,
    customerName: sale.customer?.name ?? null,
    selection: EMPTY_SELECTION,
    choice: null,
    remainder: null,
    tenderScheme: null,
    reason: null,
    tradeInOutcomes: {},
    partial: false,
    pending: null,
  };
}

export interface StartDeps {
  readonly ticket: () => TicketState;
  readonly sessionOpen: boolean;
  readonly recording: boolean;
  readonly readSale: (saleId: string) => Promise<ReturnableSale>;
  readonly readCustomer: (customerId: string) => Promise<TicketCustomerRecord>;
  readonly setReturnContext: (context: ReturnContext) => void;
  readonly setCustomer: (customer: TicketCustomerRecord) => void;
}

/**
 * Starts the return of a sale: refused while the ticket is busy or the sale has nothing left to
 * give back, `in_place` for a sale only the journal's refund takes back, else `started` with the
 * sale's customer put on a ticket that has none. The ticket is read again after each wait, as the
 * cashier may have changed it meanwhile.
 */
export async function startReturn(saleId: string, deps: StartDeps): Promise<StartOutcome> {
  const refused = (refusal: StartRefusal): StartOutcome => ({ outcome: 'refused', refusal });
  const before = startRefusalOf(deps.ticket(), saleId, deps);
  if (before) return refused(before);
  let sale: ReturnableSale;
  try {
    sale = await deps.readSale(saleId);
  } catch {
    return refused('lookup_failed');
  }
  if (!sale.returnable) return { outcome: 'in_place' };
  if (sale.refundable_total_cents <= 0) return refused('all_returned');
  const after = startRefusalOf(deps.ticket(), saleId, deps);
  if (after) return refused(after);
  const current = deps.ticket().context;
  if (current?.kind !== 'return') deps.setReturnContext(returnContextOf(sale));
  if (!sale.customer || deps.ticket().customer) return { outcome: 'started', customerPreloadFailed: false };
  try {
    const customer = await deps.readCustomer(sale.customer.id);
    if (!deps.ticket().customer) deps.setCustomer(customer);
    return { outcome: 'started', customerPreloadFailed: false };
  } catch {
    return { outcome: 'started', customerPreloadFailed: true };
  }
}
