import {
  applyPriceRulesToTicket,
  displayPriceOf,
  type DisplayedArticle,
  type DisplayPrice,
  type PricedTicketLine,
  type PriceRulebook,
  type ProductRecord,
  type RuleTicketLine,
  type TicketCustomer,
} from '@tarvo/caisse-core';
import { useMemo } from 'react';
import { useCatalogue } from '../catalogue/products.api.ts';
import { activeCurrency } from '../money/money.ts';
import { useActiveRulebook } from './use-active-rulebook.ts';

export interface RulePricing {
  readonly rulebook: PriceRulebook | null;
  /** The price a tile or a catalogue row shows for an article (or one of its sizes). */
  displayPrice(article: DisplayedArticle, variantId?: string | null): DisplayPrice;
  /** The ticket's lines with their rule prices, rule records and nudges. */
  priceTicket<L extends RuleTicketLine>(lines: readonly L[], customer: TicketCustomer | null): PricedTicketLine<L>[];
}

/**
 * Rule prices for the catalogue and the till: the active rulebook in the shop's currency, with the
 * live articles (classification, brand, eco-part, pack options) read from the catalogue cache.
 */
export function useRulePricing(): RulePricing {
  const rulebook = useActiveRulebook();
  const catalogue = useCatalogue().data;
  return useMemo(() => {
    const byId = new Map<string, ProductRecord>((catalogue ?? []).map((article) => [article.id, article]));
    const articleOf = (id: string) => byId.get(id) ?? null;
    return {
      rulebook,
      displayPrice: (article, variantId = null) => displayPriceOf(article, { variantId, rulebook, currency: activeCurrency(), articleOf }),
      priceTicket: (lines, customer) => applyPriceRulesToTicket({ lines, rulebook, customer, currency: activeCurrency(), articleOf }),
    };
  }, [rulebook, catalogue]);
}
