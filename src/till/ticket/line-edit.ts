// The edits the line editor makes on a ticket: a line's label, typed price and discount, or a
// pack's discount. Each leaves the ticket as it was where the cashier changed nothing.

import type { DiscountPolicy, MoneyInput } from '@tarvo/caisse-core';
import { MONEY_REFUSAL_KEYS } from '../../money/money-field.ts';
import { setLineDiscount, setLineLabel, setLinePrice, setPackDiscount, takesLines } from './cart.ts';
import { sameDiscount } from './discount-entry.ts';
import { contextRulesOf, lineIdentity, type CartLine, type PercentOrAmountDiscount, type TicketState } from './ticket-state.ts';

/** What the editor opens on: a cart line (not a pack's component), or a pack for its discount. */
export type EditTarget = { readonly kind: 'line'; readonly identity: string } | { readonly kind: 'pack'; readonly key: string };

/** A gift card and a unit sold apart keep their own price; a pack's component is priced by its pack. */
export const priceEditable = (ticket: TicketState, line: CartLine) => takesLines(ticket) && !line.giftCard && !line.soldApart && !line.packGroup;

/**
 * A gift card takes no reduction, nothing does where the context bars them, and a user who may
 * grant none is offered none (a discount already there stays, so it can be removed).
 */
export const discountEditable = (ticket: TicketState, line: Pick<CartLine, 'giftCard' | 'lineDiscount'>, policy: DiscountPolicy) =>
  contextRulesOf(ticket).reductions === 'allowed' && !line.giftCard && (policy.kind !== 'forbidden' || Boolean(line.lineDiscount));

export type PriceReading = { readonly ok: true; readonly cents: number | null } | { readonly ok: false; readonly key: string };

/** The typed unit price as the money parser reads it; left empty, only a line without a price stays so. */
export function readUnitPrice(parsed: MoneyInput, current: number | null): PriceReading {
  if (parsed.kind === 'amount') return { ok: true, cents: parsed.cents };
  if (parsed.kind === 'refused') return { ok: false, key: MONEY_REFUSAL_KEYS[parsed.reason] };
  return current === null ? { ok: true, cents: null } : { ok: false, key: 'ticket.price_error_required' };
}

export interface LineEdit {
  readonly label: string;
  /** The unit price the line sells at now (its rule price when a rule set it). */
  readonly shownUnitCents: number | null;
  /** The typed unit price, or null to leave it. */
  readonly unitCents: number | null;
  readonly discount: PercentOrAmountDiscount | null;
}

/** The ticket with one line edited: a price that differs from the one shown becomes the line's own. */
export function editLine(ticket: TicketState, identity: string, edit: LineEdit): TicketState {
  const line = ticket.cart.find((entry) => lineIdentity(entry) === identity);
  if (!line) return ticket;
  let next = setLineLabel(ticket, identity, edit.label);
  if (edit.unitCents !== null && edit.unitCents !== edit.shownUnitCents && priceEditable(ticket, line)) next = setLinePrice(next, identity, edit.unitCents);
  if (!sameDiscount(line.lineDiscount, edit.discount) && contextRulesOf(ticket).reductions === 'allowed' && !line.giftCard) next = setLineDiscount(next, identity, edit.discount);
  return next;
}

export function editPack(ticket: TicketState, key: string, discount: PercentOrAmountDiscount | null): TicketState {
  const pack = ticket.packs.find((entry) => entry.key === key);
  if (!pack || sameDiscount(pack.lineDiscount, discount) || contextRulesOf(ticket).reductions !== 'allowed') return ticket;
  return setPackDiscount(ticket, key, discount);
}
