import { businessDayOf, countryProfileOf } from '@tarvo/caisse-core';
import { useQueries } from '@tanstack/react-query';
import { legalCountryOfShop } from '../../money';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import { storedTraining } from '../../services/stored-identity.ts';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import { contextRulesOf, type TicketState } from '../ticket/ticket-state.ts';
import { ownItem } from './trade-in.api.ts';
import { toCollectCents, tradeInRefusal, wireSeller, type OwnItemFacts, type TradeInDraft, type TradeInRefusal } from './trade-in-drafts.ts';

export interface TradeInView {
  readonly refusal: TradeInRefusal | null;
  /** The ticket's total less the objects' value: what the other tenders pay. */
  readonly toCollectCents: number;
  readonly usedGoods: ReturnType<typeof countryProfileOf>['usedGoods'];
}

const identified = (draft: TradeInDraft) => draft.serialNumber.trim() !== '' || draft.fnuciNumber.trim() !== '';

/** What the shop knows of each object that carries a serial or a marking, by draft id, as the answers come. */
function useOwnItems(drafts: readonly TradeInDraft[], customerId: string | null): ReadonlyMap<string, OwnItemFacts> {
  const { token } = useSession();
  const asked = drafts.filter(identified);
  const answers = useQueries({
    queries: asked.map((draft) => ({
      queryKey: queryKey('tradeInOwnItem', token, draft.serialNumber.trim(), draft.fnuciNumber.trim(), customerId, draft.kind, draft.brand.trim(), draft.model.trim()),
      enabled: token !== null,
      queryFn: () => ownItem(draft, customerId),
      staleTime: 30_000,
    })),
  });
  return new Map(asked.flatMap((draft, index) => (answers[index]?.data ? [[draft.id, answers[index].data] as const] : [])));
}

/** The ticket's trade-ins as the till judges them now: the first refusal and what is left to collect. */
export function useTradeIn(ticket: TicketState, priced: PricedTicket): TradeInView {
  const permissions = usePermissions();
  const customerId = ticket.customer?.id ?? null;
  const ownItems = useOwnItems(ticket.tradeIn, customerId);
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
    ownItems,
    customerId,
  });
  return { refusal, toCollectCents: toCollectCents(priced.totalCents, ticket.tradeIn), usedGoods: profile.usedGoods };
}
