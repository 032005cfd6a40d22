import { businessDayOf, countryProfileOf } from '@tarvo/caisse-core';
import { legalCountryOfShop } from '../../money';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { storedTraining } from '../../services/stored-identity.ts';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import { contextRulesOf, type TicketState } from '../ticket/ticket-state.ts';
import { toCollectCents, tradeInRefusal, wireSeller, type TradeInRefusal } from './trade-in-drafts.ts';

export interface TradeInView {
  readonly refusal: TradeInRefusal | null;
  /** The ticket's total less the objects' value: what the other tenders pay. */
  readonly toCollectCents: number;
  readonly usedGoods: ReturnType<typeof countryProfileOf>['usedGoods'];
}

/** The ticket's trade-ins as the till judges them now: the first refusal and what is left to collect. */
export function useTradeIn(ticket: TicketState, priced: PricedTicket): TradeInView {
  const permissions = usePermissions();
  const profile = countryProfileOf(legalCountryOfShop());
  const refusal = tradeInRefusal({
    drafts: ticket.tradeIn,
    mayTradeIn: permissions.has('can_trade_in'),
    training: storedTraining() !== null,
    contextTrait: contextRulesOf(ticket).tradeIn,
    cart: ticket.cart,
    totalCents: priced.totalCents,
    seller: ticket.tradeIn.length > 0 ? wireSeller(ticket.tradeInSeller) : {},
    usedGoods: profile.usedGoods,
    today: businessDayOf(new Date(), profile.defaults.timezone),
  });
  return { refusal, toCollectCents: toCollectCents(priced.totalCents, ticket.tradeIn), usedGoods: profile.usedGoods };
}
