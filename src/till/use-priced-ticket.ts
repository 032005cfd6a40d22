import { useMemo } from 'react';
import { activeCurrency } from '../money/money.ts';
import { usePermissions } from '../permissions/use-permissions.ts';
import { useRulePricing } from '../pricing/use-rule-pricing.ts';
import { priceTicketState, type PricedTicket } from './ticket/ticket-lines.ts';
import type { TicketState } from './ticket/ticket-state.ts';

/** The ticket priced with the shop's active rules and the operator's discount ceiling. */
export function usePricedTicket(ticket: TicketState): PricedTicket {
  const { priceTicket } = useRulePricing();
  const policy = usePermissions().discount;
  return useMemo(() => priceTicketState(ticket, { currency: activeCurrency(), policy, applyRules: priceTicket }), [ticket, policy, priceTicket]);
}
