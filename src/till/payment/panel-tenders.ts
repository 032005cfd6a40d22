import { offeredTenders, schemeDisplayName, tenderKey, TILL_TENDER_LABEL_KEYS, wireMethodOf, type OfferedTender, type TillTender, type TillTenderOption } from '@tarvo/caisse-core';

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

/**
 * The tender lines whose tender the shop no longer offers (its list changed while the panel was
 * open), once each: the sale is held until they are removed. None while the list loads.
 */
export function disabledTenderLines<L extends { readonly method: TillTender; readonly scheme?: string | null }>(lines: readonly L[], enabledKeys: ReadonlySet<string> | null): L[] {
  if (enabledKeys === null) return [];
  const seen = new Set<string>();
  return lines.filter((line) => {
    const key = tenderKey(wireMethodOf(line.method), line.scheme ?? null);
    if (enabledKeys.has(key) || seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/** A line's tender as the cashier knows it: its scheme's name, else its method's label. */
export function tenderLineName(line: { readonly method: TillTender; readonly scheme?: string | null }, t: (key: string) => string): string {
  return line.scheme ? (schemeDisplayName(wireMethodOf(line.method), line.scheme) ?? line.scheme) : t(TILL_TENDER_LABEL_KEYS[line.method]);
}
