import { describe, expect, it } from 'vitest';
import { planRefundSettlement, type CardRefundSource, type RefundSettlementInput, type RestoreSource } from './settlementPlanner.ts';
import { tradeInShare } from './tradeInShare.ts';

const card = (pi_row_id: string, refundable_cents: number, created_at: string): CardRefundSource => ({ pi_row_id, refundable_cents, created_at, brand: 'visa', last4: pi_row_id.slice(-4) });
const restore = (stored_value_id: string, restorable_cents: number, blocked_reason: string | null = null): RestoreSource => ({ stored_value_id, kind: 'gift_card', code_last4: '0000', restorable_cents, blocked_reason });
const plan = (input: Partial<RefundSettlementInput>) => planRefundSettlement({ totalCents: 10_000, mode: 'cash_back', currency: 'EUR', ...input });
/** Each leg as `kind:amount` (with its instrument when it names one), in plan order. */
const legsOf = (input: Partial<RefundSettlementInput>): string[] =>
  plan(input).legs.map((leg) => [leg.leg, 'pi_row_id' in leg ? leg.pi_row_id : 'stored_value_id' in leg ? leg.stored_value_id : '', leg.amount_cents].filter(Boolean).join(':'));

describe('refund settlement planner', () => {
  it.each<[string, Partial<RefundSettlementInput>, string[]]>([
    ['cash takes everything', {}, ['cash_back:10000']],
    ['credit note takes everything', { mode: 'credit_note' }, ['credit_note:10000']],
    [
      'restores come first, restorable before blocked, each to its cap; blocked parts go to the credit note',
      { restoreSources: [restore('blocked', 3000, 'expired'), restore('open', 2000)] },
      ['restore:open:2000', 'restore_fallback:blocked:3000', 'cash_back:5000'],
    ],
    ['restores stop at the total', { totalCents: 2500, restoreSources: [restore('a', 2000), restore('b', 2000)] }, ['restore:a:2000', 'restore:b:500']],
    [
      'restores before the trade-in share before the card',
      {
        mode: 'card_back',
        restoreSources: [restore('gift', 1000)],
        tradeInShareSource: { paid_cents: 4000, sale_total_cents: 10_000, shared_cents: 0, refunded_cents: 0 },
        cardSources: [card('pi_1', 10_000, '2026-03-01T10:00:00Z')],
      },
      ['restore:gift:1000', 'trade_in:4000', 'card_back:pi_1:5000'],
    ],
    [
      'card sources oldest first, then by row id at the same instant, each to its cap',
      {
        mode: 'card_back',
        cardSources: [card('pi_3', 5000, '2026-03-02T09:00:00Z'), card('pi_2', 3000, '2026-03-01T10:00:00+01:00'), card('pi_1', 4000, '2026-03-01T09:00:00Z')],
      },
      ['card_back:pi_1:4000', 'card_back:pi_2:3000', 'card_back:pi_3:3000'],
    ],
    ['a card source with nothing left is skipped', { mode: 'card_back', cardSources: [card('pi_1', 0, '2026-03-01'), card('pi_2', 10_000, '2026-03-02')] }, ['card_back:pi_2:10000']],
    [
      'what the card cannot take goes to the remainder mode',
      { mode: 'card_back', remainderMode: 'credit_note', cardSources: [card('pi_1', 6000, '2026-03-01')] },
      ['card_back:pi_1:6000', 'credit_note:4000'],
    ],
    [
      'a card limit keeps the rest off the card',
      { mode: 'card_back', remainderMode: 'cash_back', cardLimitCents: 2500, cardSources: [card('pi_1', 10_000, '2026-03-01')] },
      ['card_back:pi_1:2500', 'cash_back:7500'],
    ],
    [
      'the external terminal takes up to the keyed cap',
      { mode: 'card_manual', remainderMode: 'cash_back', keyedCardRefund: { refundable_cents: 7000, paid_cents: 9000, refunded_cents: 2000 } },
      ['card_manual:7000', 'cash_back:3000'],
    ],
    [
      'the app takes up to the cap of the chosen tender only',
      {
        mode: 'tender_manual',
        remainderMode: 'credit_note',
        tender: { method: 'app_payment', payment_scheme: 'wero' },
        tenderRefunds: [
          { method: 'app_payment', payment_scheme: 'twint', refundable_cents: 10_000 },
          { method: 'app_payment', payment_scheme: 'wero', refundable_cents: 8000 },
        ],
      },
      ['tender_manual:8000', 'credit_note:2000'],
    ],
    ['restores covering everything leave nothing for the card', { mode: 'card_back', restoreSources: [restore('gift', 10_000)] }, ['restore:gift:10000']],
    ['a remainder mode that is not needed adds nothing', { mode: 'card_back', remainderMode: 'cash_back', cardSources: [card('pi_1', 20_000, '2026-03-01')] }, ['card_back:pi_1:10000']],
  ])('%s', (_name, input, legs) => {
    expect(legsOf(input)).toEqual(legs);
  });

  it('sums its figures', () => {
    const result = plan({
      mode: 'card_back',
      remainderMode: 'cash_back',
      restoreSources: [restore('open', 1000), restore('blocked', 500, 'spent')],
      tradeInShareSource: { paid_cents: 2000, sale_total_cents: 10_000, shared_cents: 0, refunded_cents: 0 },
      cardSources: [card('pi_1', 3000, '2026-03-01')],
    });
    expect(result).toMatchObject({ ok: true, restoredCents: 1000, fallbackCents: 500, tradeInShareCents: 2000, cardCents: 3000, remainderCents: 3500 });
  });

  it.each<[string, Partial<RefundSettlementInput>, object]>([
    ['no card source can take anything', { mode: 'card_back', remainderMode: 'cash_back', cardSources: [card('pi_1', 0, '2026-03-01')] }, { failure: 'card_unavailable', remainderCents: 10_000 }],
    ['no keyed card payment', { mode: 'card_manual', remainderMode: 'cash_back' }, { failure: 'card_unavailable' }],
    ['the chosen app tender is not refundable', { mode: 'tender_manual', tender: { method: 'app_payment', payment_scheme: 'wero' }, tenderRefunds: [{ method: 'app_payment', payment_scheme: 'twint', refundable_cents: 5000 }] }, { failure: 'card_unavailable' }],
    ['no tender named', { mode: 'tender_manual', tenderRefunds: [{ method: 'app_payment', payment_scheme: 'twint', refundable_cents: 5000 }] }, { failure: 'card_unavailable' }],
    ['a partial card refund without a remainder mode', { mode: 'card_back', cardSources: [card('pi_1', 6000, '2026-03-01')] }, { failure: 'remainder_required', cardCents: 6000, remainderCents: 4000 }],
  ])('fails when %s', (_name, input, expected) => {
    expect(plan(input)).toMatchObject({ ok: false, ...expected });
  });

  it.each<[string, Partial<RefundSettlementInput>]>([
    ['a negative total', { totalCents: -1 }],
    ['a fractional card limit', { cardLimitCents: 10.5 }],
    ['a negative restore cap', { restoreSources: [restore('gift', -1)] }],
    ['a fractional card cap', { cardSources: [card('pi_1', 99.5, '2026-03-01')] }],
    ['a non-numeric keyed cap', { keyedCardRefund: { refundable_cents: Number.NaN, paid_cents: 0, refunded_cents: 0 } }],
    ['a negative tender cap', { tenderRefunds: [{ method: 'app_payment', payment_scheme: 'wero', refundable_cents: -5 }] }],
    ['an unreadable card date', { cardSources: [card('pi_1', 100, 'yesterday')] }],
    ['a card source twice', { cardSources: [card('pi_1', 100, '2026-03-01'), card('pi_1', 200, '2026-03-02')] }],
    ['a restore source twice', { restoreSources: [restore('gift', 100), restore('gift', 200, 'spent')] }],
    ['a tender twice', { tenderRefunds: [{ method: 'app_payment', payment_scheme: 'wero', refundable_cents: 1 }, { method: 'app_payment', payment_scheme: 'wero', refundable_cents: 2 }] }],
    ['trade-in figures that do not add up', { tradeInShareSource: { paid_cents: 5000, sale_total_cents: 4000, shared_cents: 0, refunded_cents: 0 } }],
  ])('throws on %s', (_name, input) => {
    expect(() => plan(input)).toThrow(RangeError);
  });
});

describe('trade-in share of a return', () => {
  const source = (paid: number, shared = 0, refunded = 0) => ({ paid_cents: paid, sale_total_cents: 10_000, shared_cents: shared, refunded_cents: refunded });
  it.each([
    ['a sale paid 60 cash and 40 by trade-in, fully returned', 10_000, 10_000, source(4000), 4000],
    ['half of it returned takes the proportion', 5000, 5000, source(4000), 2000],
    ['the last return takes what cash no longer covers', 3000, 3000, source(4000, 1000, 7000), 3000],
    ['nothing left of the trade-in', 5000, 5000, source(4000, 4000, 5000), 0],
    ['nothing left to settle after restores', 5000, 0, source(4000), 0],
    ['the base caps the share', 10_000, 1500, source(4000), 1500],
    ['a proportion is rounded half away from zero', 1, 1, source(5000), 1],
  ])('%s', (_name, returnedCents, baseCents, shareSource, expected) => {
    expect(tradeInShare({ returnedCents, baseCents, source: shareSource, currency: 'EUR' })).toBe(expected);
  });

  it('rounds the proportion to the currency step', () => {
    // XOF counts whole francs (100 minor units): 3300 × 4000 ÷ 10000 = 1320 → 1300.
    expect(tradeInShare({ returnedCents: 3300, baseCents: 3300, source: source(4000), currency: 'XOF' })).toBe(1300);
  });

  it.each([
    ['paid above the sale total', { paid_cents: 11_000, sale_total_cents: 10_000, shared_cents: 0, refunded_cents: 0 }],
    ['shared above paid', { paid_cents: 4000, sale_total_cents: 10_000, shared_cents: 4001, refunded_cents: 0 }],
    ['a fractional figure', { paid_cents: 4000.5, sale_total_cents: 10_000, shared_cents: 0, refunded_cents: 0 }],
  ])('throws on %s', (_name, shareSource) => {
    expect(() => tradeInShare({ returnedCents: 100, baseCents: 100, source: shareSource, currency: 'EUR' })).toThrow(RangeError);
  });
});
