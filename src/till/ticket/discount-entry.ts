// What the cashier types for a discount (a type and a text) and what the pricing checks say of it,
// as translation keys with their figures.

import { readDiscountEntry, type CeilingCheck, type ManualDiscountCheck } from '@tarvo/caisse-core';
import { decimalMark, formatMoney, formatPercentage } from '../../money';
import type { PercentOrAmountDiscount } from './ticket-state.ts';

export interface DiscountDraft {
  readonly type: PercentOrAmountDiscount['type'];
  readonly text: string;
}

export const BLANK_DISCOUNT_DRAFT: DiscountDraft = { type: 'percent', text: '' };

/** The typed discount: nothing typed, unreadable text, or a value to check. */
export type DraftReading = { readonly kind: 'empty' } | { readonly kind: 'unreadable' } | { readonly kind: 'discount'; readonly discount: PercentOrAmountDiscount };

export function readDraft(draft: DiscountDraft): DraftReading {
  if (draft.text.trim() === '') return { kind: 'empty' };
  const value = readDiscountEntry(draft.type, draft.text);
  return value === null ? { kind: 'unreadable' } : { kind: 'discount', discount: { type: draft.type, value } };
}

/** The entry that shows a discount already on the ticket, so editing starts from it. */
export function draftOf(discount: PercentOrAmountDiscount | null | undefined): DiscountDraft {
  if (!discount) return BLANK_DISCOUNT_DRAFT;
  if (discount.type === 'percent') return { type: 'percent', text: String(discount.value).replace('.', decimalMark()) };
  return { type: 'amount', text: (discount.value / 100).toFixed(2).replace('.', decimalMark()) };
}

export const sameDiscount = (a: PercentOrAmountDiscount | null | undefined, b: PercentOrAmountDiscount | null | undefined) =>
  (a ?? null) === (b ?? null) || (a != null && b != null && a.type === b.type && a.value === b.value);

/** A discount as the ticket shows it: "10 %" or "5,00 €". */
export const discountLabel = (discount: PercentOrAmountDiscount) => (discount.type === 'percent' ? formatPercentage(discount.value) : formatMoney(discount.value));

export interface RefusalText {
  readonly key: string;
  readonly values?: Record<string, string>;
}

/** Text that is not a number reads as no positive amount. */
export const UNREADABLE_DISCOUNT: RefusalText = { key: 'caisse.discount_error_invalid' };

/** Why a typed discount does not fit: the ticket's against the user's ceiling, a line's against its own total. */
export function discountRefusalText(check: ManualDiscountCheck, scope: 'ticket' | 'line'): RefusalText | null {
  if (check.ok) return null;
  const total = formatMoney(check.baseTtcCents);
  switch (check.reason) {
    case 'invalid_input':
      return UNREADABLE_DISCOUNT;
    case 'above_100_percent':
      return { key: scope === 'line' ? 'caisse.line_discount_error_above_100' : 'caisse.discount_error_above_100' };
    case 'exceeds_total':
      return scope === 'line' ? { key: 'caisse.line_discount_error_exceeds_line', values: { total } } : { key: 'caisse.discount_error_exceeds_total', values: { total } };
    case 'forbidden':
      return { key: 'caisse.discount_error_forbidden' };
    case 'exceeds_cap':
      return {
        key: 'caisse.discount_error_exceeds_cap',
        values: { percent: formatPercentage(check.capPercent ?? 0), amount: formatMoney(check.capAmountCents ?? 0) },
      };
  }
}

/** Why the ticket's discounts together go beyond what the user may grant. */
export function ceilingRefusalText(check: CeilingCheck): RefusalText | null {
  if (check.ok) return null;
  if (check.reason === 'forbidden') return { key: 'caisse.discount_error_forbidden' };
  return {
    key: 'caisse.discount_error_total_exceeds_cap',
    values: { allowance: formatMoney(check.allowanceCents), percent: formatPercentage(check.capPercent), granted: formatMoney(check.grantedCents) },
  };
}

/** What a draft changes in the ticket's grant: a refused ceiling blocks it only when it grants more than before. */
export function ceilingBlocks(before: CeilingCheck, after: CeilingCheck): boolean {
  if (after.ok) return false;
  return before.ok || after.grantedCents > before.grantedCents;
}
