// The objects the customer trades in, as the cashier describes them on the ticket, and what keeps
// them from being paid with: pure rules, read by the panel, the payment and the sale request.

import {
  firstDuplicateTradeIn,
  MAX_TRADE_INS,
  sellerIsComplete,
  sellerProblems,
  tradeInWireSchema,
  type CountryProfile,
  type SellerField,
  type TradeInCondition,
  type TradeInKind,
  type TradeInPreset,
  type TradeInSellerWire,
  type TradeInWire,
} from '@tarvo/caisse-core';
import type { CartLine, ContextRules } from '../ticket/ticket-state.ts';

export interface TradeInDraft {
  readonly id: string;
  readonly kind: TradeInKind;
  readonly brand: string;
  readonly model: string;
  readonly serialNumber: string;
  /** The bicycle's marking number. */
  readonly fnuciNumber: string;
  readonly condition: TradeInCondition;
  readonly valueCents: number | null;
  readonly resalePriceCents: number | null;
  readonly note: string;
  readonly attributes: Readonly<Record<string, string>>;
  /** The catalogue article the object becomes, once linked. */
  readonly productId: string | null;
  readonly articleName: string | null;
  readonly confirmed: boolean;
}

export const newTradeInDraft = (id: string, preset: TradeInPreset): TradeInDraft => ({
  id,
  kind: preset.kind,
  brand: '',
  model: '',
  serialNumber: '',
  fnuciNumber: '',
  condition: preset.condition,
  valueCents: null,
  resalePriceCents: null,
  note: '',
  attributes: {},
  productId: null,
  articleName: null,
  confirmed: false,
});

export type DraftChange = Partial<Omit<TradeInDraft, 'id' | 'productId' | 'articleName' | 'confirmed'>>;

/** An edit; a new kind, brand or model is another object, so the article link and the confirmation go. */
export function editTradeInDraft(draft: TradeInDraft, change: DraftChange): TradeInDraft {
  const next = { ...draft, ...change };
  const otherObject = next.kind !== draft.kind || next.brand !== draft.brand || next.model !== draft.model;
  return otherObject ? { ...next, productId: null, articleName: null, confirmed: false } : next;
}

export const linkTradeInArticle = (draft: TradeInDraft, article: { product_id: string; name: string }): TradeInDraft => ({
  ...draft,
  productId: article.product_id,
  articleName: article.name,
  confirmed: true,
});

const optional = (text: string) => (text.trim() === '' ? {} : { value: text.trim() });

/** A draft as the sale sends it (its article must be linked). */
export function wireTradeIn(draft: TradeInDraft): TradeInWire {
  const serial = optional(draft.serialNumber);
  const marking = optional(draft.fnuciNumber);
  const note = optional(draft.note);
  return {
    product_id: draft.productId ?? '',
    ...('value' in serial ? { serial_number: serial.value } : {}),
    ...('value' in marking ? { fnuci_number: marking.value } : {}),
    condition: draft.condition,
    value_cents: draft.valueCents ?? 0,
    resale_price_cents: draft.resalePriceCents ?? 0,
    kind: draft.kind,
    ...(draft.brand.trim() ? { brand: draft.brand.trim() } : {}),
    ...(draft.model.trim() ? { model: draft.model.trim() } : {}),
    ...(Object.keys(draft.attributes).length > 0 ? { attributes: { ...draft.attributes } } : {}),
    ...('value' in note ? { note: note.value } : {}),
  };
}

export const tradeInValueCents = (drafts: readonly TradeInDraft[]) => drafts.reduce((sum, draft) => sum + (draft.valueCents ?? 0), 0);

/** What is left to collect from the other tenders once the objects are counted. */
export const toCollectCents = (totalCents: number, drafts: readonly TradeInDraft[]) => Math.max(0, totalCents - tradeInValueCents(drafts));

export type DraftProblem = 'value_missing' | 'unconfirmed' | 'invalid' | 'duplicate_serial' | 'duplicate_marking' | 'not_owned' | 'in_stock';

export type TradeInRefusal =
  | { readonly scope: 'ticket'; readonly reason: 'forbidden' | 'training' | 'context' | 'gift_card_line' | 'system_line' | 'too_many_objects' | 'exceeds_total' }
  | { readonly scope: 'draft'; readonly index: number; readonly reason: DraftProblem }
  | { readonly scope: 'seller'; readonly missing: readonly SellerField[]; readonly invalid: readonly SellerField[] };

export interface TradeInFacts {
  readonly drafts: readonly TradeInDraft[];
  readonly mayTradeIn: boolean;
  readonly training: boolean;
  /** The context's trade-in trait; an exchange follows its own rules and is not barred here. */
  readonly contextTrait: ContextRules['tradeIn'];
  readonly cart: readonly Pick<CartLine, 'product' | 'giftCard'>[];
  readonly totalCents: number;
  readonly seller: Partial<TradeInSellerWire>;
  readonly usedGoods: Pick<CountryProfile['usedGoods'], 'identityFields'>;
  /** The shop's day, `YYYY-MM-DD`. */
  readonly today: string;
  /** What the shop knows of each object by its identifiers, by draft id, once asked. */
  readonly ownItems?: ReadonlyMap<string, OwnItemFacts>;
  /** The ticket's customer, whom a known object must belong to. */
  readonly customerId?: string | null;
}

/** The part of the shop's answer on an object the refusals read. */
export interface OwnItemFacts {
  readonly known: boolean;
  readonly owner_customer_id: string | null;
  readonly in_stock: boolean;
}

/** A unit the shop knows must be the seller's own (the ticket's customer), and off its shelf. */
export function ownItemProblem(answer: OwnItemFacts | undefined, customerId: string | null): 'not_owned' | 'in_stock' | null {
  if (!answer?.known) return null;
  if (answer.owner_customer_id !== null && answer.owner_customer_id !== customerId) return 'not_owned';
  return answer.in_stock ? 'in_stock' : null;
}

function draftProblem(draft: TradeInDraft): DraftProblem | null {
  if (!draft.valueCents) return 'value_missing';
  if (!draft.confirmed || draft.productId === null) return 'unconfirmed';
  return tradeInWireSchema.safeParse(wireTradeIn(draft)).success ? null : 'invalid';
}

/** The first reason the ticket cannot be paid with its trade-ins, in the order the cashier can act on them. */
export function tradeInRefusal(facts: TradeInFacts): TradeInRefusal | null {
  const { drafts } = facts;
  if (drafts.length === 0) return null;
  const ticket = (reason: Extract<TradeInRefusal, { scope: 'ticket' }>['reason']) => ({ scope: 'ticket', reason }) as const;
  if (!facts.mayTradeIn) return ticket('forbidden');
  if (facts.training) return ticket('training');
  if (facts.contextTrait !== 'allowed' && facts.contextTrait !== 'exchange') return ticket('context');
  if (facts.cart.some((line) => line.giftCard)) return ticket('gift_card_line');
  // The till puts no free sale on a ticket yet: every system article's line bars trade-ins.
  if (facts.cart.some((line) => line.product.is_system)) return ticket('system_line');
  if (drafts.length > MAX_TRADE_INS) return ticket('too_many_objects');
  for (const [index, draft] of drafts.entries()) {
    const reason = draftProblem(draft);
    if (reason) return { scope: 'draft', index, reason };
  }
  const duplicate = firstDuplicateTradeIn(drafts.map((draft) => ({ productId: draft.productId, serialNumber: draft.serialNumber, fnuciNumber: draft.fnuciNumber })));
  if (duplicate) return { scope: 'draft', index: duplicate.index, reason: duplicate.field === 'serial_number' ? 'duplicate_serial' : 'duplicate_marking' };
  for (const [index, draft] of drafts.entries()) {
    const reason = ownItemProblem(facts.ownItems?.get(draft.id), facts.customerId ?? null);
    if (reason) return { scope: 'draft', index, reason };
  }
  if (tradeInValueCents(drafts) > facts.totalCents) return ticket('exceeds_total');
  const problems = sellerProblems(facts.seller, facts.usedGoods, facts.today);
  return sellerIsComplete(problems) ? null : { scope: 'seller', missing: problems.missing, invalid: problems.invalid };
}

/** The seller as the cashier types it: blank fields are empty texts. */
export type TradeInSeller = { readonly seller_kind: TradeInSellerWire['seller_kind']; readonly same_as_customer: boolean } & {
  readonly [Field in SellerField]: string;
};

export const BLANK_SELLER: TradeInSeller = {
  seller_kind: 'private',
  same_as_customer: false,
  full_name: '',
  address_line: '',
  postal_code: '',
  city: '',
  country_code: '',
  id_document_kind: '',
  id_document_number: '',
  id_document_issued_on: '',
  birth_date: '',
  birth_place: '',
};

/** The seller as the sale sends it: only what was typed. */
export function wireSeller(seller: TradeInSeller): TradeInSellerWire {
  const typed = Object.entries(seller).filter(([, value]) => typeof value !== 'string' || value.trim() !== '');
  return Object.fromEntries(typed.map(([field, value]) => [field, typeof value === 'string' ? value.trim() : value])) as TradeInSellerWire;
}

/** The trade-in fields of a precheck or a sale: none without objects. */
export const tradeInBody = (drafts: readonly TradeInDraft[], seller: TradeInSeller) =>
  drafts.length === 0 ? {} : { trade_ins: drafts.map(wireTradeIn), trade_in_seller: wireSeller(seller) };

/** The objects' value as the sale's first payment, posted as the trade-in method. */
export const tradeInPayments = (drafts: readonly TradeInDraft[]) => (drafts.length === 0 ? [] : [{ method: 'trade_in', amount_cents: tradeInValueCents(drafts) }]);

/** The object's own name (its article's, else its brand and model); null when it has none, and only its kind names it. */
export const tradeInName = (draft: Pick<TradeInDraft, 'articleName' | 'brand' | 'model'>): string | null =>
  draft.articleName ?? ([draft.brand.trim(), draft.model.trim()].filter(Boolean).join(' ') || null);

/**
 * What the customer display shows of the objects: each with its value, and what is left to collect.
 * An object without a name goes with an empty label: the display names its kind in its own language.
 */
export function displayTradeIn(drafts: readonly TradeInDraft[], totalCents: number) {
  if (drafts.length === 0) return null;
  return {
    objects: drafts.map((draft) => ({ label: tradeInName(draft) ?? '', kind: draft.kind, valueCents: draft.valueCents ?? 0 })),
    toCollectCents: toCollectCents(totalCents, drafts),
  };
}
