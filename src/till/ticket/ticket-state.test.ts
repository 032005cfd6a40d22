import { DEFAULT_TRADE_IN_PRESET, type PricedTicketLine, type RuleTicketLine } from '@tarvo/caisse-core';
import { describe, expect, test } from 'vitest';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { newTradeInDraft } from '../trade-in/trade-in-drafts.ts';
import { addArticle, addPack } from './cart.ts';
import { customerDisplayFeed } from './display-feed.ts';
import { priceTicketState, type RuleApplier } from './ticket-lines.ts';
import { articleCount, BLANK_TICKET, canBePaid, handOffRefusal, isBlankTicket, type TicketContext, type TicketState } from './ticket-state.ts';

const tube = sampleProduct({ name: 'tube', price_cents: 800, stock_qty: null });
const withTube: TicketState = (() => {
  const added = addArticle(BLANK_TICKET, tube, null);
  if (!added.ok) throw new Error('refused');
  return added.ticket;
})();

const balance: TicketContext = {
  kind: 'balance',
  context: { orderId: 'o', productId: 'p', label: { productName: 'Vélo', variantLabel: null }, payCents: 5_000, expectedBalanceCents: 9_000, vatRate: 20, customerId: null },
};
const quoteEdit: TicketContext = { kind: 'quote_edit', context: { quoteNumber: 'DEV-000004', holds: [], customerLocked: null } };

describe('a blank ticket', () => {
  test.each<[string, Partial<TicketState>, boolean]>([
    ['the blank value', {}, true],
    ['an open payment panel', { showPayment: true }, true],
    ['typed unit markings', { unitMarkings: { 'u-1': 'A12' } }, true],
    ['a note', { note: { text: 'à livrer', isPublic: false } }, false],
    ['an exempt VAT treatment', { vat: { treatment: 'intra_eu_b2b' as never, check: null, unverifiedAccepted: false } }, false],
    ['a trade-in draft', { tradeIn: [newTradeInDraft('t-1', DEFAULT_TRADE_IN_PRESET)] }, false],
    ['a context', { context: balance }, false],
  ])('with %s: %s', (_, fields, blank) => {
    expect(isBlankTicket({ ...BLANK_TICKET, ...fields })).toBe(blank);
  });
});

test.each<[string, TicketState, ReturnType<typeof handOffRefusal>]>([
  ['a terminal payment', { ...withTube, paymentLines: [{ method: 'card', amountCents: 800, terminalCapture: true }] }, 'terminal_capture'],
  ['a balance in progress', { ...BLANK_TICKET, context: balance }, 'reservation_balance'],
  ['a quote being edited', { ...withTube, context: quoteEdit }, 'quote_edit_in_progress'],
  ['lines on the ticket', withTube, 'cart_lines'],
  ['another quote settled', { ...BLANK_TICKET, context: { kind: 'deposit', context: { quoteId: 'q', quoteNumber: 'DEV-1', productId: 'd', amountCents: 1, shares: [], vatTreatment: 'standard', origin: 'quote' } } }, 'other_quote'],
  ['a blank ticket', BLANK_TICKET, null],
])('a hand-off onto a ticket with %s answers %s', (_, ticket, refusal) => {
  expect(handOffRefusal(ticket)).toBe(refusal);
});

test('the till tab counts cart and pack quantities and what the context itself sells', () => {
  expect(articleCount({ ...withTube, context: balance })).toBe(2);
  expect(articleCount({ ...withTube, context: quoteEdit })).toBe(1);
  expect(canBePaid({ ...BLANK_TICKET, context: balance })).toBe(true);
  expect(canBePaid({ ...BLANK_TICKET, context: quoteEdit })).toBe(false);
});

const noRules: RuleApplier = <L extends RuleTicketLine>(lines: readonly L[]) => lines.map((line) => ({ ...line, rulePrice: null, nudge: null })) as PricedTicketLine<L>[];
const options = { currency: 'EUR' as const, policy: { kind: 'none' } as const, applyRules: noRules };

describe('the priced ticket', () => {
  const saddle = sampleProduct({ name: 'saddle', price_cents: 3_000, stock_qty: null, eco_part_ttc_cents: 50 });
  const kit = sampleProduct({ name: 'kit', type: 'pack', price_cents: 3_000 });
  const packed = (() => {
    const added = addPack(withTube, {
      product: kit,
      pricingMode: 'fixed',
      packPriceCents: 3_000,
      lineDiscount: { type: 'amount', value: 300 },
      choices: [
        { slotPosition: 0, slotName: 'Selle', slotQuantity: 1, product: saddle, variant: null, priceOverrideCents: null, extraCents: 0, trackedItemIds: [null] },
        { slotPosition: 1, slotName: 'Chambres', slotQuantity: 2, product: tube, variant: null, priceOverrideCents: null, extraCents: 0, trackedItemIds: [] },
      ],
    });
    if (!added.ok) throw new Error('refused');
    return added.ticket;
  })();

  test('has the cart lines then each pack’s component lines, keyed and grouped, at the pack’s price less its discount', () => {
    const priced = priceTicketState(packed, options);
    expect(priced.lines.map((line) => [line.key ?? line.product.id, line.quantity, line.packGroup?.slotName ?? null])).toEqual([
      ['tube', 1, null],
      ['pack:pack-1:0:0', 1, 'Selle'],
      ['pack:pack-1:1:1', 2, 'Chambres'],
    ]);
    const components = priced.lines.slice(1).reduce((sum, line) => sum + line.unit_ttc_cents! * line.quantity, 0);
    expect(components).toBe(3_000);
    expect(priced.totalCents).toBe(800 + 3_000 - 300);
    expect(priced.unpriced).toBe(false);
  });

  test('a pack that cannot be priced leaves lines without a price', () => {
    const unpriced = { ...packed, packs: packed.packs.map((pack) => ({ ...pack, pricingMode: 'components' as const, choices: [{ ...pack.choices[0]!, product: { ...saddle, price_cents: null } }] })) };
    const priced = priceTicketState(unpriced, options);
    expect(priced.packs.get('pack-1')!.refusal).toBe('PACK_OPTION_UNPRICED');
    expect(priced.unpriced).toBe(true);
  });

  test('feeds the customer display its rows and totals, and the idle screen when empty', () => {
    expect(customerDisplayFeed(BLANK_TICKET, priceTicketState(BLANK_TICKET, options), null)).toEqual({ screen: 'idle' });
    const feed = customerDisplayFeed({ ...packed, context: quoteEdit }, priceTicketState(packed, options), null);
    if (feed.screen !== 'ticket') throw new Error('idle');
    expect(feed.cart.map((row) => [row.name, row.quantity])).toEqual([
      ['tube', 1],
      ['saddle', 1],
      ['tube', 2],
    ]);
    // A quote being edited shows as a plain sale.
    expect(feed.context).toBeNull();
    expect(feed.sale.totalTtcCents).toBe(3_500);
    const settling = customerDisplayFeed({ ...BLANK_TICKET, context: balance }, priceTicketState(BLANK_TICKET, options), null);
    expect(settling).toMatchObject({ screen: 'ticket', context: { kind: 'balance', payCents: 5_000 } });
  });
});
