// The till's one ticket: what the cashier puts together, the context it settles, and the rules
// every screen reads from the context table rather than from the context's kind.

import { BLANK_SELLER, type TradeInDraft, type TradeInSeller } from '../trade-in/trade-in-drafts.ts';
import type { ReturnContext } from '../returns/return-context.ts';
import type { FrozenQuoteRule, ProductCondition, ProductRecord, ProductVariantRecord, RulePriceRecord, VatCheck, VatScheme, VatTreatment } from '@tarvo/caisse-core';

export interface PercentOrAmountDiscount {
  readonly type: 'percent' | 'amount';
  /** A percent, or an amount in minor units. */
  readonly value: number;
}

export interface GiftCardIssue {
  readonly expiresOn: string | null;
  readonly physicalCode: string | null;
  readonly customerId: string | null;
}

/** A serialised unit as the till chooses it. */
export interface TrackedUnit {
  readonly id: string;
  readonly condition: ProductCondition | null;
  /** The unit's own price, or null when it sells at the article's. */
  readonly price_cents: number | null;
  readonly vat_scheme?: VatScheme | null;
}

export interface SoldApart {
  readonly condition: ProductCondition | null;
  readonly ownPrice: number | null;
  readonly vatScheme: VatScheme;
}

export interface PackGroup {
  readonly packKey: string;
  readonly packName: string;
  readonly slotPosition: number;
  readonly slotName: string;
  readonly unitOffset: number;
  readonly lineDiscountCents: number;
  readonly ecoPartUnitTtcCents: number;
}

export type PriceOrigin = 'catalogue' | 'manual';

export interface CartLine {
  readonly product: ProductRecord;
  readonly variant: ProductVariantRecord | null;
  readonly quantity: number;
  readonly key?: string;
  readonly unit_ttc_cents: number | null;
  readonly priceOrigin: PriceOrigin;
  readonly customLabel?: string;
  readonly lineDiscount?: PercentOrAmountDiscount | null;
  readonly trackedItemIds?: readonly (string | null)[];
  readonly giftCard?: GiftCardIssue | null;
  readonly rulePrice?: RulePriceRecord | null;
  readonly soldApart?: SoldApart | null;
  readonly packGroup?: PackGroup | null;
  readonly quoteLineId?: string | null;
  readonly quoteFrozenRule?: FrozenQuoteRule | null;
}

export interface PackChoiceOnTicket {
  readonly slotPosition: number;
  readonly slotName: string;
  readonly slotQuantity: number;
  readonly product: ProductRecord;
  readonly variant: ProductVariantRecord | null;
  readonly priceOverrideCents: number | null;
  readonly extraCents: number;
  readonly trackedItemIds: readonly (string | null)[];
}

export interface TicketPack {
  readonly key: string;
  readonly product: ProductRecord;
  readonly pricingMode: 'components' | 'fixed';
  readonly packPriceCents: number;
  readonly quantity: number;
  readonly lineDiscount: PercentOrAmountDiscount | null;
  readonly choices: readonly PackChoiceOnTicket[];
}

export interface TicketCustomerRecord {
  readonly id: string;
  readonly name: string;
  readonly customer_group_id?: string | null;
  readonly anonymized?: boolean;
  readonly customer_type?: 'individual' | 'company' | null;
  readonly vat_number?: string | null;
  readonly billing_country?: string | null;
  /** Where the sale's receipt may be e-mailed without asking. */
  readonly email?: string | null;
}

export interface AppliedPromoCode {
  readonly id: string;
  readonly code: string;
  readonly discountPercent?: number | null;
  readonly discountCents?: number | null;
  readonly minCartCents?: number | null;
}

export interface TicketNote {
  readonly text: string;
  readonly isPublic: boolean;
}

export interface TicketVat {
  readonly treatment: VatTreatment;
  /** The last answer of the VAT number check for this ticket. */
  readonly check: VatCheck | null;
  /** The cashier chose to go on while the check service did not answer. */
  readonly unverifiedAccepted: boolean;
}

export interface BalanceContext {
  readonly orderId: string;
  readonly productId: string;
  readonly label: { readonly productName: string; readonly variantLabel: string | null };
  readonly payCents: number;
  readonly expectedBalanceCents: number;
  readonly vatRate: number | null;
  readonly customerId: string | null;
}

export interface DepositContext {
  readonly quoteId: string;
  readonly quoteNumber: string;
  readonly productId: string;
  readonly amountCents: number;
  readonly shares: readonly { readonly amountCents: number; readonly vatRate: number }[];
  readonly vatTreatment: VatTreatment;
  readonly origin: string;
}

export interface ConversionLine {
  readonly quote_line_id: string;
  readonly product_id: string | null;
  readonly variant_id: string | null;
  readonly label: string;
  readonly quantity: number;
  readonly line_ttc_cents: number;
  readonly vat_rate: number | null;
  readonly age_restriction: ProductRecord['age_restriction'];
  readonly trackedItemIds?: readonly (string | null)[];
}

export interface ConversionContext {
  readonly quote_id: string;
  readonly quote_number: string;
  readonly quote_revision: number;
  readonly customer_id: string | null;
  readonly lines: readonly ConversionLine[];
  readonly deposit_lines: readonly { readonly label: string; readonly amount_cents: number }[];
  readonly balance_cents: number;
  readonly vat_treatment: VatTreatment;
  readonly origin: string;
}

export type { ReturnContext };

export interface QuoteEditContext {
  readonly quoteNumber: string;
  readonly holds: readonly unknown[];
  readonly customerLocked: 'deposit' | 'approval' | null;
}

export interface SpecialOrderContext {
  readonly expectedOn: string;
  readonly notifyOnArrival: boolean;
}

export type TicketContext =
  | { readonly kind: 'balance'; readonly context: BalanceContext }
  | { readonly kind: 'deposit'; readonly context: DepositContext }
  | { readonly kind: 'conversion'; readonly context: ConversionContext }
  | { readonly kind: 'return'; readonly context: ReturnContext }
  | { readonly kind: 'quote_edit'; readonly context: QuoteEditContext }
  | { readonly kind: 'special_order'; readonly context: SpecialOrderContext };

export type ContextKind = TicketContext['kind'];

/** A tender on the ticket; the payment panel gives its full shape. */
export interface TicketPaymentLine {
  readonly method: string;
  readonly amountCents: number;
  readonly terminalCapture?: boolean;
}

export interface TicketState {
  readonly cart: readonly CartLine[];
  readonly packs: readonly TicketPack[];
  readonly customer: TicketCustomerRecord | null;
  readonly discount: PercentOrAmountDiscount | null;
  readonly appliedPromoCode: AppliedPromoCode | null;
  readonly note: TicketNote | null;
  readonly unitMarkings: Readonly<Record<string, string>>;
  readonly servicedItem: unknown;
  readonly paymentLines: readonly TicketPaymentLine[];
  readonly showPayment: boolean;
  readonly context: TicketContext | null;
  readonly vat: TicketVat;
  readonly tradeIn: readonly TradeInDraft[];
  readonly tradeInSeller: TradeInSeller;
}

export const BLANK_VAT: TicketVat = { treatment: 'standard', check: null, unverifiedAccepted: false };

export const BLANK_TICKET: TicketState = {
  cart: [],
  packs: [],
  customer: null,
  discount: null,
  appliedPromoCode: null,
  note: null,
  unitMarkings: {},
  servicedItem: null,
  paymentLines: [],
  showPayment: false,
  context: null,
  vat: BLANK_VAT,
  tradeIn: [],
  tradeInSeller: BLANK_SELLER,
};

const isBlankVat = (vat: TicketVat) => vat.treatment === 'standard' && vat.check === null && !vat.unverifiedAccepted;

/** Whether nothing is on the ticket; the open payment panel and typed unit markings do not count, nor a seller without objects. */
export function isBlankTicket(ticket: TicketState): boolean {
  return (
    ticket.cart.length === 0 &&
    ticket.packs.length === 0 &&
    ticket.customer === null &&
    ticket.discount === null &&
    ticket.appliedPromoCode === null &&
    ticket.note === null &&
    ticket.servicedItem === null &&
    ticket.paymentLines.length === 0 &&
    ticket.context === null &&
    isBlankVat(ticket.vat) &&
    ticket.tradeIn.length === 0
  );
}

/** A line's identity: its key, else its size's id, else its article's id. */
export const lineIdentity = (line: Pick<CartLine, 'key' | 'variant' | 'product'>): string => line.key ?? line.variant?.id ?? line.product.id;

export const unitLineKey = (unitId: string) => `unit-${unitId}`;
export const packComponentKey = (packKey: string, slotPosition: number, running: number) => `pack:${packKey}:${slotPosition}:${running}`;

export function defaultLineName(product: Pick<ProductRecord, 'name'>, variant: Pick<ProductVariantRecord, 'label'> | null): string {
  return variant ? `${product.name} - ${variant.label}` : product.name;
}

export const lineName = (line: Pick<CartLine, 'customLabel' | 'product' | 'variant'>): string => line.customLabel || defaultLineName(line.product, line.variant);

type Allowance = 'allowed' | 'barred';

export interface ContextRules {
  readonly cartLines: Allowance;
  readonly reductions: Allowance;
  readonly holdBlocker: 'balance' | 'quote' | 'return' | 'special_order' | null;
  readonly payableAlone: boolean;
  readonly payment: Allowance;
  readonly displayRows: 'cart_and_context' | 'cart';
  readonly displayKind: 'own' | 'sale';
  readonly schemes: Allowance;
  readonly giftCards: Allowance;
  readonly shelfCeiling: 'enforced' | 'lifted';
  readonly tradeIn: 'allowed' | 'booking_balance' | 'deposit' | 'quote_conversion' | 'exchange' | 'quote_edit' | 'special_order';
  readonly quoteable: boolean;
}

const row = (
  cartLines: Allowance,
  reductions: Allowance,
  holdBlocker: ContextRules['holdBlocker'],
  payableAlone: boolean,
  payment: Allowance,
  displayRows: ContextRules['displayRows'],
  displayKind: ContextRules['displayKind'],
  schemes: Allowance,
  shelfCeiling: ContextRules['shelfCeiling'],
  tradeIn: ContextRules['tradeIn'],
): ContextRules => ({ cartLines, reductions, holdBlocker, payableAlone, payment, displayRows, displayKind, schemes, giftCards: 'barred', shelfCeiling, tradeIn, quoteable: false });

export const CONTEXT_RULES: Readonly<Record<ContextKind, ContextRules>> = {
  balance: row('allowed', 'barred', 'balance', true, 'allowed', 'cart_and_context', 'own', 'barred', 'enforced', 'booking_balance'),
  deposit: row('barred', 'barred', 'quote', true, 'allowed', 'cart_and_context', 'own', 'allowed', 'enforced', 'deposit'),
  conversion: row('barred', 'barred', 'quote', true, 'allowed', 'cart_and_context', 'own', 'allowed', 'enforced', 'quote_conversion'),
  return: row('allowed', 'allowed', 'return', true, 'allowed', 'cart', 'own', 'allowed', 'enforced', 'exchange'),
  quote_edit: row('allowed', 'allowed', 'quote', false, 'barred', 'cart', 'sale', 'allowed', 'enforced', 'quote_edit'),
  special_order: row('allowed', 'allowed', 'special_order', false, 'barred', 'cart', 'sale', 'allowed', 'lifted', 'special_order'),
};

/** Everything is open on a ticket without context. */
export const NO_CONTEXT_RULES: ContextRules = {
  ...row('allowed', 'allowed', null, false, 'allowed', 'cart', 'sale', 'allowed', 'enforced', 'allowed'),
  giftCards: 'allowed',
  quoteable: true,
};

export const contextRulesOf = (ticket: Pick<TicketState, 'context'>): ContextRules => (ticket.context ? CONTEXT_RULES[ticket.context.kind] : NO_CONTEXT_RULES);

export function canBePaid(ticket: TicketState): boolean {
  return ticket.cart.length + ticket.packs.length > 0 || contextRulesOf(ticket).payableAlone;
}

export const hasTerminalCapture = (ticket: Pick<TicketState, 'paymentLines'>) => ticket.paymentLines.some((line) => line.terminalCapture === true);

function quoteNumberOf(context: TicketContext | null): string | null {
  switch (context?.kind) {
    case 'deposit':
      return context.context.quoteNumber;
    case 'conversion':
      return context.context.quote_number;
    case 'quote_edit':
      return context.context.quoteNumber;
    default:
      return null;
  }
}

export interface TicketSummary {
  readonly lineCount: number;
  readonly hasTerminalCapture: boolean;
  readonly quoteNumber: string | null;
  readonly contextKind: ContextKind | null;
}

export function ticketSummary(ticket: TicketState): TicketSummary {
  return {
    lineCount: ticket.cart.length + ticket.packs.length,
    hasTerminalCapture: hasTerminalCapture(ticket),
    quoteNumber: quoteNumberOf(ticket.context),
    contextKind: ticket.context?.kind ?? null,
  };
}

/** The count on the till's tab: cart and pack quantities, plus what the context itself sells. */
export function articleCount(ticket: TicketState): number {
  const sum = (quantities: readonly { quantity: number }[]) => quantities.reduce((total, entry) => total + entry.quantity, 0);
  const context = ticket.context;
  const own = context?.kind === 'balance' || context?.kind === 'deposit' ? 1 : context?.kind === 'conversion' ? sum(context.context.lines) : 0;
  return sum(ticket.cart) + sum(ticket.packs) + own;
}

export type HandOffRefusal =
  | 'terminal_capture'
  | 'return_in_progress'
  | 'quote_edit_in_progress'
  | 'special_order_in_progress'
  | 'reservation_balance'
  | 'cart_lines'
  | 'other_quote'
  | null;

const HAND_OFF_BY_KIND: Partial<Record<ContextKind, HandOffRefusal>> = {
  return: 'return_in_progress',
  quote_edit: 'quote_edit_in_progress',
  special_order: 'special_order_in_progress',
  balance: 'reservation_balance',
};

/** Whether another screen may bring a quote or a booking balance into the till now. */
export function handOffRefusal(ticket: TicketState): HandOffRefusal {
  if (hasTerminalCapture(ticket)) return 'terminal_capture';
  const byKind = ticket.context ? HAND_OFF_BY_KIND[ticket.context.kind] : undefined;
  if (byKind) return byKind;
  if (ticket.cart.length > 0 || ticket.packs.length > 0) return 'cart_lines';
  if (ticket.context) return 'other_quote';
  return null;
}
