import { businessDayOf } from '@tarvo/caisse-core';
import { shopTimeZone } from '../../money';
import { useGiftCardSettings } from '../../stored-value/gift-card-settings.api.ts';

/** What a card on the ticket is judged by: the shop's day and whether it sells cards; null until known. */
export function useGiftCardShop(): { today: string; sellsGiftCards: boolean } | null {
  const settings = useGiftCardSettings().data;
  return settings ? { today: businessDayOf(new Date(), shopTimeZone()), sellsGiftCards: settings.sells_gift_cards } : null;
}
