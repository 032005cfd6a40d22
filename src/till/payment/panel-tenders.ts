import { offeredTenders, type OfferedTender, type TillTender, type TillTenderOption } from '@tarvo/caisse-core';

// The tenders the panel records itself; the scheme tenders join as their flows land.
const TAKEN_NOW: ReadonlySet<TillTender> = new Set(['cash', 'card', 'terminal', 'check', 'transfer', 'credit_note', 'gift_card']);

/**
 * The tiles of the payment panel: the shop's offered tenders (the built-in list while it loads or
 * when it cannot load) that the panel takes, in the shop's order, the first nine with a shortcut.
 */
export function panelTenders(shopList: readonly OfferedTender[] | null, options: { readonly schemesAllowed: boolean; readonly training: boolean }): TillTenderOption[] {
  return offeredTenders(shopList, options)
    .tenders.filter((option) => TAKEN_NOW.has(option.tender) && option.paymentScheme === null)
    .map((option, index) => ({ ...option, shortcut: index < 9 ? index + 1 : null }));
}
