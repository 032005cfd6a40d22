// Cart operations. Each takes the ticket and gives the next one, or a refusal with the ticket left
// as it was; the shelf ceiling counts everything of an article already on the ticket.

import { sellableOf, type ProductRecord, type ProductVariantRecord } from '@tarvo/caisse-core';
import {
  contextRulesOf,
  defaultLineName,
  lineIdentity,
  unitLineKey,
  type CartLine,
  type GiftCardIssue,
  type PackChoiceOnTicket,
  type PercentOrAmountDiscount,
  type TicketPack,
  type TicketState,
  type TrackedUnit,
} from './ticket-state.ts';

/** The stock an article or one of its sizes is counted under. */
export const stockIdOf = (product: Pick<ProductRecord, 'id'>, variant: Pick<ProductVariantRecord, 'id'> | null) => variant?.id ?? product.id;

/** How many of each article (or size) the ticket takes, by stock id: its lines, its units sold apart, and pack components. */
export function quantitiesOnTicket(ticket: Pick<TicketState, 'cart' | 'packs'>): ReadonlyMap<string, number> {
  const totals = new Map<string, number>();
  const add = (stockId: string, quantity: number) => totals.set(stockId, (totals.get(stockId) ?? 0) + quantity);
  for (const line of ticket.cart) add(stockIdOf(line.product, line.variant), line.quantity);
  for (const pack of ticket.packs) {
    for (const choice of pack.choices) add(stockIdOf(choice.product, choice.variant), choice.slotQuantity * pack.quantity);
  }
  return totals;
}

/** How many of an article (or size) the ticket takes. */
export const quantityOnTicket = (ticket: Pick<TicketState, 'cart' | 'packs'>, stockId: string): number => quantitiesOnTicket(ticket).get(stockId) ?? 0;

/** What may be sold of the article or size; null when its stock is not counted. */
export function ceilingOf(product: ProductRecord, variant: ProductVariantRecord | null): number | null {
  const stock = variant ?? product;
  return sellableOf({ stock_qty: stock.stock_qty, sellable_qty: stock.sellable_qty ?? null, reserved_qty: stock.reserved_qty ?? 0 });
}

/** Whether `extra` more of the article fit under its ceiling (always, where the context lifts it). */
export function fitsShelf(ticket: TicketState, product: ProductRecord, variant: ProductVariantRecord | null, extra: number): boolean {
  if (contextRulesOf(ticket).shelfCeiling === 'lifted') return true;
  const ceiling = ceilingOf(product, variant);
  return ceiling === null || quantityOnTicket(ticket, stockIdOf(product, variant)) + extra <= ceiling;
}

const withCart = (ticket: TicketState, cart: readonly CartLine[]): TicketState => ({ ...ticket, cart });

export type CartResult = { readonly ok: true; readonly ticket: TicketState } | { readonly ok: false; readonly reason: 'ceiling' | 'barred' | 'not_found' };

/** Whether the context takes lines (a deposit or a quote being paid does not); gift cards sell only without one. */
export function takesLines(ticket: TicketState, giftCard = false): boolean {
  return contextRulesOf(ticket).cartLines === 'allowed' && (!giftCard || ticket.context === null);
}

export interface AddOptions {
  readonly key?: string;
  readonly quantity?: number;
  readonly giftCard?: GiftCardIssue | null;
}

const catalogueLine = (product: ProductRecord, variant: ProductVariantRecord | null, options: AddOptions): CartLine => ({
  product,
  variant,
  quantity: options.quantity ?? 1,
  ...(options.key === undefined ? {} : { key: options.key }),
  unit_ttc_cents: variant?.price_cents ?? product.price_cents,
  priceOrigin: 'catalogue',
  ...(options.giftCard ? { giftCard: options.giftCard } : {}),
  ...(product.tracks_units ? { trackedItemIds: new Array<null>(options.quantity ?? 1).fill(null) } : {}),
});

/** Adds one unit of an article (a new line with its catalogue price, or one more on its line). */
export function addArticle(ticket: TicketState, product: ProductRecord, variant: ProductVariantRecord | null, options: AddOptions = {}): CartResult {
  const adding = options.quantity ?? 1;
  if (!takesLines(ticket, Boolean(options.giftCard))) return { ok: false, reason: 'barred' };
  if (!fitsShelf(ticket, product, variant, adding)) return { ok: false, reason: 'ceiling' };
  const identity = options.key ?? variant?.id ?? product.id;
  const index = ticket.cart.findIndex((line) => lineIdentity(line) === identity);
  if (index < 0) return { ok: true, ticket: withCart(ticket, [...ticket.cart, catalogueLine(product, variant, options)]) };
  const cart = ticket.cart.map((line, at) =>
    at === index
      ? { ...line, quantity: line.quantity + adding, ...(line.trackedItemIds ? { trackedItemIds: [...line.trackedItemIds, ...new Array<null>(adding).fill(null)] } : {}) }
      : line,
  );
  return { ok: true, ticket: withCart(ticket, cart) };
}

const unitIdsOf = (ticket: TicketState): Set<string> => {
  const ids = new Set<string>();
  for (const line of ticket.cart) for (const id of line.trackedItemIds ?? []) if (id) ids.add(id);
  for (const pack of ticket.packs) for (const choice of pack.choices) for (const id of choice.trackedItemIds) if (id) ids.add(id);
  return ids;
};

/** A unit whose condition or price is not the article's is sold on a line of its own. */
export function soldApartOf(product: ProductRecord, unit: TrackedUnit): CartLine['soldApart'] {
  const ownCondition = unit.condition !== null && unit.condition !== (product.condition ?? 'new');
  const ownPrice = unit.price_cents !== null && unit.price_cents !== product.price_cents;
  if (!ownCondition && !ownPrice) return null;
  return { condition: unit.condition, ownPrice: ownPrice ? unit.price_cents : null, vatScheme: unit.vat_scheme ?? product.vat_scheme };
}

export type UnitAddResult = { readonly outcome: 'added'; readonly ticket: TicketState } | { readonly outcome: 'duplicate' | 'ceiling' | 'barred' };

/** Puts a chosen serialised unit on the ticket: in the first empty slot of its line, or as one more unit. */
export function addUnit(ticket: TicketState, product: ProductRecord, variant: ProductVariantRecord | null, unit: TrackedUnit): UnitAddResult {
  if (!takesLines(ticket)) return { outcome: 'barred' };
  if (unitIdsOf(ticket).has(unit.id)) return { outcome: 'duplicate' };
  const apart = soldApartOf(product, unit);
  if (apart) {
    if (!fitsShelf(ticket, product, variant, 1)) return { outcome: 'ceiling' };
    const line: CartLine = {
      product,
      variant,
      quantity: 1,
      key: unitLineKey(unit.id),
      unit_ttc_cents: apart.ownPrice ?? variant?.price_cents ?? product.price_cents,
      priceOrigin: apart.ownPrice === null ? 'catalogue' : 'manual',
      trackedItemIds: [unit.id],
      soldApart: apart,
    };
    return { outcome: 'added', ticket: withCart(ticket, [...ticket.cart, line]) };
  }
  const identity = variant?.id ?? product.id;
  const index = ticket.cart.findIndex((line) => lineIdentity(line) === identity);
  const slot = index < 0 ? -1 : (ticket.cart[index]!.trackedItemIds ?? []).indexOf(null);
  if (slot >= 0) {
    const cart = ticket.cart.map((line, at) => (at === index ? { ...line, trackedItemIds: line.trackedItemIds!.map((id, i) => (i === slot ? unit.id : id)) } : line));
    return { outcome: 'added', ticket: withCart(ticket, cart) };
  }
  const added = addArticle(ticket, product, variant);
  if (!added.ok) return { outcome: 'ceiling' };
  const line = added.ticket.cart.find((entry) => lineIdentity(entry) === identity)!;
  const slots = [...(line.trackedItemIds ?? new Array<null>(line.quantity).fill(null))];
  slots[slots.length - 1] = unit.id;
  return { outcome: 'added', ticket: withCart(added.ticket, added.ticket.cart.map((entry) => (entry === line ? { ...entry, trackedItemIds: slots } : entry))) };
}

/** A removed line with where it stood, so it can come back. */
export interface RemovedLine {
  readonly line: CartLine;
  readonly index: number;
}

export type StepResult =
  | { readonly ok: true; readonly ticket: TicketState; readonly removed: RemovedLine | null }
  | { readonly ok: false; readonly reason: 'ceiling' | 'single' | 'not_found' };

const fitSlots = (slots: readonly (string | null)[] | undefined, quantity: number) =>
  slots === undefined ? undefined : slots.length >= quantity ? slots.slice(0, quantity) : [...slots, ...new Array<null>(quantity - slots.length).fill(null)];

/** Changes a line's quantity by a step; at 0 or below the line leaves the ticket (and can come back). */
export function stepQuantity(ticket: TicketState, identity: string, step: number): StepResult {
  const index = ticket.cart.findIndex((line) => lineIdentity(line) === identity);
  if (index < 0) return { ok: false, reason: 'not_found' };
  const line = ticket.cart[index]!;
  const quantity = line.quantity + step;
  if (quantity <= 0) return { ok: true, ticket: withCart(ticket, ticket.cart.filter((_, at) => at !== index)), removed: { line, index } };
  if (quantity > 1 && (line.soldApart || line.giftCard)) return { ok: false, reason: 'single' };
  if (step > 0 && !fitsShelf(ticket, line.product, line.variant, step)) return { ok: false, reason: 'ceiling' };
  const slots = fitSlots(line.trackedItemIds, quantity);
  const next: CartLine = { ...line, quantity, ...(slots ? { trackedItemIds: slots } : {}) };
  return { ok: true, ticket: withCart(ticket, ticket.cart.map((entry, at) => (at === index ? next : entry))), removed: null };
}

export const removeLine = (ticket: TicketState, identity: string): StepResult => {
  const line = ticket.cart.find((entry) => lineIdentity(entry) === identity);
  return line ? stepQuantity(ticket, identity, -line.quantity) : { ok: false, reason: 'not_found' };
};

export type UndoResult = { readonly ok: true; readonly ticket: TicketState } | { readonly ok: false; readonly reason: 'taken' | 'shelf' };

/** Brings a removed line back where it stood, unless it (or one of its units) is back or the shelf is short. */
export function undoRemoval(ticket: TicketState, removed: RemovedLine): UndoResult {
  const { line } = removed;
  const units = unitIdsOf(ticket);
  const taken = ticket.cart.some((entry) => lineIdentity(entry) === lineIdentity(line)) || (line.trackedItemIds ?? []).some((id) => id !== null && units.has(id));
  if (taken) return { ok: false, reason: 'taken' };
  if (!fitsShelf(ticket, line.product, line.variant, line.quantity)) return { ok: false, reason: 'shelf' };
  const cart = [...ticket.cart];
  cart.splice(Math.min(removed.index, cart.length), 0, line);
  return { ok: true, ticket: withCart(ticket, cart) };
}

function updateLine(ticket: TicketState, identity: string, change: (line: CartLine) => CartLine): TicketState {
  return withCart(
    ticket,
    ticket.cart.map((line) => (lineIdentity(line) === identity ? change(line) : line)),
  );
}

/** A typed price: the line is no longer the catalogue's, and no rule reprices it. */
export const setLinePrice = (ticket: TicketState, identity: string, unitTtcCents: number): TicketState =>
  updateLine(ticket, identity, (line) => ({ ...line, unit_ttc_cents: unitTtcCents, priceOrigin: 'manual', rulePrice: null }));

/** A label equal to the default name is no label at all. */
export const setLineLabel = (ticket: TicketState, identity: string, label: string): TicketState =>
  updateLine(ticket, identity, (line) => {
    const trimmed = label.trim();
    const { customLabel: _dropped, ...rest } = line;
    return trimmed === '' || trimmed === defaultLineName(line.product, line.variant) ? rest : { ...rest, customLabel: trimmed };
  });

export const setLineDiscount = (ticket: TicketState, identity: string, discount: PercentOrAmountDiscount | null): TicketState =>
  updateLine(ticket, identity, (line) => ({ ...line, lineDiscount: discount }));

/** Chooses (or clears) the unit in one slot of a serialised line; a unit already elsewhere is refused. */
export function setLineUnit(ticket: TicketState, identity: string, slot: number, unitId: string | null): CartResult | { ok: false; reason: 'duplicate' } {
  const line = ticket.cart.find((entry) => lineIdentity(entry) === identity);
  if (!line?.trackedItemIds || slot < 0 || slot >= line.trackedItemIds.length) return { ok: false, reason: 'not_found' };
  if (unitId !== null && line.trackedItemIds[slot] !== unitId && unitIdsOf(ticket).has(unitId)) return { ok: false, reason: 'duplicate' };
  return { ok: true, ticket: updateLine(ticket, identity, (entry) => ({ ...entry, trackedItemIds: entry.trackedItemIds!.map((id, at) => (at === slot ? unitId : id)) })) };
}

// Packs ---------------------------------------------------------------------------------------

export type PackDraft = Omit<TicketPack, 'key' | 'quantity'>;

const sameChoices = (a: readonly PackChoiceOnTicket[], b: readonly PackChoiceOnTicket[]) =>
  a.length === b.length &&
  a.every(
    (choice, index) =>
      choice.slotPosition === b[index]!.slotPosition &&
      choice.product.id === b[index]!.product.id &&
      (choice.variant?.id ?? null) === (b[index]!.variant?.id ?? null) &&
      choice.priceOverrideCents === b[index]!.priceOverrideCents &&
      choice.extraCents === b[index]!.extraCents,
  );

/** Whether one more of the pack fits the stock of every component. */
function packFits(ticket: TicketState, choices: readonly PackChoiceOnTicket[], packs: number): boolean {
  if (contextRulesOf(ticket).shelfCeiling === 'lifted') return true;
  const needs = new Map<string, { choice: PackChoiceOnTicket; count: number }>();
  for (const choice of choices) {
    const id = stockIdOf(choice.product, choice.variant);
    needs.set(id, { choice, count: (needs.get(id)?.count ?? 0) + choice.slotQuantity * packs });
  }
  return [...needs.values()].every(({ choice, count }) => fitsShelf(ticket, choice.product, choice.variant, count));
}

const nextPackKey = (packs: readonly TicketPack[]) => `pack-${packs.reduce((highest, pack) => Math.max(highest, Number(pack.key.slice(5)) || 0), 0) + 1}`;

/** Adds a pack, or one more of an identical pack already on the ticket. */
export function addPack(ticket: TicketState, draft: PackDraft): CartResult {
  if (!takesLines(ticket)) return { ok: false, reason: 'barred' };
  if (!packFits(ticket, draft.choices, 1)) return { ok: false, reason: 'ceiling' };
  const same = ticket.packs.find((pack) => pack.product.id === draft.product.id && sameChoices(pack.choices, draft.choices));
  const packs = same
    ? ticket.packs.map((pack) => (pack === same ? { ...pack, quantity: pack.quantity + 1 } : pack))
    : [...ticket.packs, { ...draft, key: nextPackKey(ticket.packs), quantity: 1 }];
  return { ok: true, ticket: { ...ticket, packs } };
}

export interface RemovedPack {
  readonly pack: TicketPack;
  readonly index: number;
}

export type PackStepResult =
  | { readonly ok: true; readonly ticket: TicketState; readonly removed: RemovedPack | null }
  | { readonly ok: false; readonly reason: 'ceiling' | 'not_found' };

export function stepPackQuantity(ticket: TicketState, packKey: string, step: number): PackStepResult {
  const index = ticket.packs.findIndex((pack) => pack.key === packKey);
  if (index < 0) return { ok: false, reason: 'not_found' };
  const pack = ticket.packs[index]!;
  const quantity = pack.quantity + step;
  if (quantity <= 0) return { ok: true, ticket: { ...ticket, packs: ticket.packs.filter((_, at) => at !== index) }, removed: { pack, index } };
  if (step > 0 && !packFits(ticket, pack.choices, step)) return { ok: false, reason: 'ceiling' };
  return { ok: true, ticket: { ...ticket, packs: ticket.packs.map((entry, at) => (at === index ? { ...entry, quantity } : entry)) }, removed: null };
}

export function undoPackRemoval(ticket: TicketState, removed: RemovedPack): UndoResult {
  const { pack } = removed;
  const units = unitIdsOf(ticket);
  const taken =
    ticket.packs.some((entry) => entry.key === pack.key || (entry.product.id === pack.product.id && sameChoices(entry.choices, pack.choices))) ||
    pack.choices.some((choice) => choice.trackedItemIds.some((id) => id !== null && units.has(id)));
  if (taken) return { ok: false, reason: 'taken' };
  if (!packFits(ticket, pack.choices, pack.quantity)) return { ok: false, reason: 'shelf' };
  const packs = [...ticket.packs];
  packs.splice(Math.min(removed.index, packs.length), 0, pack);
  return { ok: true, ticket: { ...ticket, packs } };
}

export const setPackDiscount = (ticket: TicketState, packKey: string, discount: PercentOrAmountDiscount | null): TicketState => ({
  ...ticket,
  packs: ticket.packs.map((pack) => (pack.key === packKey ? { ...pack, lineDiscount: discount } : pack)),
});

/** A pack article with one chosen option per slot (in slot order), as the ticket holds it. */
export function packDraftOf(pack: ProductRecord, chosen: readonly { readonly product: ProductRecord; readonly priceOverrideCents: number | null; readonly extraCents: number }[]): PackDraft {
  const slots = pack.pack?.slots ?? [];
  return {
    product: pack,
    pricingMode: pack.pack?.pricing_mode ?? 'components',
    packPriceCents: pack.price_cents ?? 0,
    lineDiscount: null,
    choices: slots.map((slot, slotPosition) => {
      const choice = chosen[slotPosition]!;
      return {
        slotPosition,
        slotName: slot.name,
        slotQuantity: slot.quantity,
        product: choice.product,
        variant: null,
        priceOverrideCents: choice.priceOverrideCents,
        extraCents: choice.extraCents,
        trackedItemIds: choice.product.tracks_units ? new Array<null>(slot.quantity).fill(null) : [],
      };
    }),
  };
}

/**
 * Lines priced from the catalogue follow it: when an article's price changed since its line was
 * added, the line takes the new price (its rule price is recomputed from it). Typed prices, units
 * sold at their own price and gift cards keep theirs. The same ticket comes back when nothing moved.
 */
export function takeCataloguePrices(ticket: TicketState, articleOf: (id: string) => ProductRecord | undefined): TicketState {
  let moved = false;
  const cart = ticket.cart.map((line) => {
    if (line.priceOrigin !== 'catalogue' || line.soldApart || line.giftCard) return line;
    const product = articleOf(line.product.id);
    const variant = line.variant ? product?.variants.find((candidate) => candidate.id === line.variant!.id) : null;
    if (!product || variant === undefined) return line;
    const price = variant?.price_cents ?? product.price_cents;
    if (price === line.unit_ttc_cents) return line;
    moved = true;
    return { ...line, product, variant, unit_ttc_cents: price };
  });
  return moved ? { ...ticket, cart } : ticket;
}
