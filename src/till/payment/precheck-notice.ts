// What the cashier reads when the precheck holds the payment: articles that cannot be sold as they
// are, packs to rebuild, or prices that moved since the lines were added.

import { vatRefusalOfCode } from '@tarvo/caisse-core';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { blockerText } from '../trade-in/trade-in-blocker.ts';
import type { PrecheckVerdict } from './sale.api.ts';
import { giftCardRefusalKey } from './sale-errors.ts';

export interface PrecheckNotice {
  readonly key: string;
  readonly values: Record<string, string>;
  /** Prices moved: the pay button waits for the cashier to acknowledge, and the till reprices. */
  readonly priceChange: boolean;
}

const names = (list: readonly (string | undefined)[]) => [...new Set(list.filter((name): name is string => Boolean(name)))].join(', ');

/** Pack components travel without a name; a price fault only ever names a line that has one. */
const nameAt = (lines: readonly ({ product_name: string } | { product_id: string })[], index: number) => {
  const line = lines[index];
  return line && 'product_name' in line ? line.product_name : undefined;
};

export function precheckNotice(verdict: PrecheckVerdict, body: { lines: readonly ({ product_name: string } | { product_id: string })[] }, ticket: TicketState, priced: PricedTicket): PrecheckNotice | null {
  // A card on the retired gift-card article is named as a card refusal, as the sale names it.
  if (verdict.gift_card_blocker) return { key: giftCardRefusalKey(verdict.gift_card_blocker.code), values: {}, priceChange: false };
  const blockedIds = new Set([
    ...verdict.short.map((entry) => entry.product_id),
    ...verdict.archived,
    ...verdict.not_for_sale,
    ...verdict.unrated,
    ...verdict.variant_required,
    ...verdict.missing_ids,
  ]);
  const blockedVariants = new Set([...verdict.archived_variants, ...verdict.short.flatMap((entry) => (entry.variant_id ? [entry.variant_id] : []))]);
  const blocked = priced.lines.filter((line) => blockedIds.has(line.product.id) || (line.variant && blockedVariants.has(line.variant.id)));
  if (blocked.length > 0 || blockedIds.size > 0 || blockedVariants.size > 0) {
    return { key: 'caisse.payment_blocked_articles', values: { articles: names(blocked.map((line) => line.product.name)) }, priceChange: false };
  }
  if (verdict.pack_faults.length > 0) {
    return { key: 'caisse.payment_blocked_packs', values: { packs: names(verdict.pack_faults.map((fault) => ticket.packs[fault.pack_index]?.product.name)) }, priceChange: false };
  }
  if (verdict.price_faults.length > 0) {
    return { key: 'caisse.error_price_rule_stale', values: { articles: names(verdict.price_faults.map((fault) => nameAt(body.lines, fault.line_index))) }, priceChange: true };
  }
  const vatReason = verdict.vat_blocker ? vatRefusalOfCode(verdict.vat_blocker.code) : null;
  if (vatReason) return { key: `vat.refusal_${vatReason}`, values: {}, priceChange: false };
  const blocker = verdict.trade_in_blocker;
  if (blocker) {
    const text = blockerText(blocker.code);
    // A refusal about one object names it by its number on the panel; its reason is nested in the text.
    if (blocker.ordinal === null) return { key: text.key, values: { ...text.values }, priceChange: false };
    return { key: 'caisse.trade_in.blocker_on_object', values: { ...text.values, ordinal: String(blocker.ordinal), reasonKey: text.key }, priceChange: false };
  }
  if (verdict.unit_blockers?.some((unit) => unit.kind === 'marking_taken')) return { key: 'caisse.unit_refused_marking_taken', values: {}, priceChange: false };
  return null;
}
