import { PAYMENT_SCHEMES, SCHEME_KINDS, tenderKey, type PaymentScheme } from './schemes.ts';
import { BUILT_IN_TENDERS, MAX_TENDERS, type OfferedTender } from './tenders.ts';

// Edits of the shop's tender list on its settings page. Each returns the new list, or the same
// list when the edit is refused.

const keyOf = (tender: OfferedTender): string => tenderKey(tender.method, tender.payment_scheme);
const isBuiltIn = (tender: OfferedTender): boolean => !tender.payment_scheme;

/** Built-in tenders not in the list, offered as hidden. */
export function hiddenBuiltIns(list: readonly OfferedTender[]): OfferedTender[] {
  const keys = new Set(list.map(keyOf));
  return BUILT_IN_TENDERS.filter((tender) => !keys.has(keyOf(tender)));
}

export function showTender(list: readonly OfferedTender[], tender: OfferedTender): readonly OfferedTender[] {
  if (list.length >= MAX_TENDERS || list.some((entry) => keyOf(entry) === keyOf(tender))) return list;
  return [...list, tender];
}

export type HideResult = { readonly ok: true; readonly list: readonly OfferedTender[] } | { readonly ok: false; readonly reason: 'last_built_in' };

/** Removes a tender; the last built-in one stays so that the till can always take plain money. */
export function hideTender(list: readonly OfferedTender[], tender: OfferedTender): HideResult {
  const key = keyOf(tender);
  if (isBuiltIn(tender) && list.filter(isBuiltIn).every((entry) => keyOf(entry) === key)) return { ok: false, reason: 'last_built_in' };
  return { ok: true, list: list.filter((entry) => keyOf(entry) !== key) };
}

/** Swaps a tender with its neighbour above (-1) or below (+1). */
export function moveTender(list: readonly OfferedTender[], index: number, direction: -1 | 1): readonly OfferedTender[] {
  const target = index + direction;
  if (index < 0 || index >= list.length || target < 0 || target >= list.length) return list;
  const moved = [...list];
  [moved[index], moved[target]] = [moved[target]!, moved[index]!];
  return moved;
}

/** Schemes that can still be added: not retired, not offered; by kind, the shop's country first within one. */
export function addableSchemes(list: readonly OfferedTender[], legalCountry: string | null, registry: readonly PaymentScheme[] = PAYMENT_SCHEMES): PaymentScheme[] {
  const offered = new Set(list.map(keyOf));
  const country = (legalCountry ?? '').toUpperCase();
  return SCHEME_KINDS.flatMap((kind) => {
    const candidates = registry.filter((entry) => entry.kind === kind && !entry.retired && !offered.has(tenderKey(kind, entry.slug)));
    return [...candidates.filter((entry) => entry.country === country), ...candidates.filter((entry) => entry.country !== country)];
  });
}

/** The error key of a refused save. */
export function tenderSaveErrorKey(message: string): string {
  if (message.includes('PAYMENT_TENDER_BUILT_IN_REQUIRED')) return 'payment_tenders.error_built_in_required';
  if (message.includes('PAYMENT_TENDERS_TOO_MANY')) return 'payment_tenders.error_too_many';
  if (message.includes('OWNER_ROLE_REQUIRED')) return 'payment_tenders.error_owner';
  if (/PAYMENT_SCHEME_|PAYMENT_TENDER_DUPLICATE|INVALID_PAYMENT_TENDERS/.test(message)) return 'payment_tenders.error_invalid';
  return 'payment_tenders.error';
}
