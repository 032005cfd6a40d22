// The till's answer to another screen (the sale drawer) asking to take a sale back: `refused` with
// its text, `in_place` for the journal's refund to take over, or `started` with the till opened.

import { useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { useSessionLookup } from '../../cash/cash.api.ts';
import { createValueSignal } from '../../services/signals.ts';
import { useNavigation } from '../../shell/navigation-state';
import { ticketLocked } from '../payment/sale-submission.ts';
import { tillSubmission } from '../payment/submission-store.ts';
import type { TicketCustomerRecord } from '../ticket/ticket-state.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import { fetchCustomer, ticketCustomerOf } from '../../customers/customer-record.ts';
import { fetchReturnableSale, fetchReturnableSaleByCode, returnableSaleKey, ticketLookupFailureOf, type ReturnableSale, type TicketLookupFailure } from './returns.api.ts';
import { START_REFUSAL_KEYS, startReturn } from './start-return.ts';

/** A text the return panel shows once the till opens on the return (the customer could not be brought along). */
export const returnNotice = createValueSignal<string | null>(null);

const readTicketCustomer = async (customerId: string): Promise<TicketCustomerRecord> => ticketCustomerOf(await fetchCustomer(customerId));

export type StartReturnAnswer = { readonly outcome: 'refused'; readonly messageKey: string } | { readonly outcome: 'started' | 'in_place' };

/** The start of a return on the till's ticket, from a sale id or a sale already read. */
function useReturnStarter() {
  const lookup = useSessionLookup();
  const client = useQueryClient();
  return async (saleId: string, read: (saleId: string) => Promise<ReturnableSale>): Promise<StartReturnAnswer> => {
    let sale: ReturnableSale | null = null;
    const outcome = await startReturn(saleId, {
      ticket: () => tillTicket.getState().ticket,
      sessionOpen: lookup.state === 'open',
      recording: ticketLocked(tillSubmission.get()),
      readSale: async (id) => (sale = await read(id)),
      readCustomer: readTicketCustomer,
      setReturnContext: tillTicket.setReturnContext,
      setCustomer: tillTicket.setSelectedCustomer,
    });
    if (outcome.outcome === 'refused') return { outcome: 'refused', messageKey: START_REFUSAL_KEYS[outcome.refusal] };
    if (outcome.outcome === 'started') {
      // The panel shows the sale as it was read to start.
      if (sale) client.setQueryData(returnableSaleKey(saleId), sale);
      returnNotice.set(outcome.customerPreloadFailed ? 'return.customer_preload_failed' : null);
    }
    return { outcome: outcome.outcome };
  };
}

/** Starts the return of a sale on the till's ticket and opens the till on it (the sale drawer's "Retour / échange"). */
export function useStartReturn(): (saleId: string) => Promise<{ readonly outcome: 'refused'; readonly message: string } | { readonly outcome: 'started' | 'in_place' }> {
  const { t } = useTranslation();
  const { navigate } = useNavigation();
  const client = useQueryClient();
  const start = useReturnStarter();
  return async (saleId) => {
    const answer = await start(saleId, (id) => client.fetchQuery({ queryKey: returnableSaleKey(id), queryFn: () => fetchReturnableSale(id), staleTime: 0 }));
    if (answer.outcome === 'refused') return { outcome: 'refused', message: t(answer.messageKey) };
    if (answer.outcome === 'started') navigate({ screen: 'caisse' });
    return answer;
  };
}

const LOOKUP_KEYS: Readonly<Record<TicketLookupFailure, string>> = {
  not_found: 'return.lookup_not_found',
  other_shop: 'return.lookup_other_shop',
  invalid: 'return.lookup_invalid',
  failed: 'return.lookup_failed',
};

/**
 * A receipt's code scanned or typed at the till: the sale it names is read and its return started
 * on the ticket. Answers the text to show, or null once the return is open.
 */
export function useReturnByCode(): (code: string) => Promise<string | null> {
  const start = useReturnStarter();
  return async (code) => {
    let sale: ReturnableSale;
    try {
      sale = await fetchReturnableSaleByCode(code);
    } catch (error) {
      return LOOKUP_KEYS[ticketLookupFailureOf(error)];
    }
    const answer = await start(sale.sale_id, async () => sale);
    if (answer.outcome === 'refused') return answer.messageKey;
    return answer.outcome === 'in_place' ? 'return.start_in_place' : null;
  };
}
