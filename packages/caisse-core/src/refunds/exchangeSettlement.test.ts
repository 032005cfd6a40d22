import { describe, expect, it } from 'vitest';
import { settleExchange, type ExchangeSettlementInput } from './exchangeSettlement.ts';
import { returnSettlementWire } from './returnSettlementWire.ts';
import type { TradeInShareSource } from './tradeInShare.ts';
import { unwindTradeIn, type TradeInOutcome, type TradeInReturnObject, type TradeInUnwindInput } from './tradeInUnwind.ts';

const object = (trade_in_id: string, value_cents: number, outcomes: TradeInOutcome[] = ['avoir', 'give_back', 'money'], warning: string | null = null): TradeInReturnObject => ({
  trade_in_id,
  value_cents,
  outcomes,
  warning,
});

describe('trade-in unwind', () => {
  const unwind = (input: Partial<TradeInUnwindInput>) => unwindTradeIn({ shareCents: 4000, objects: [object('t1', 4000)], choices: [], sellsNewArticles: false, currency: 'EUR', ...input });

  it('spreads the share by value, each part rounded, the last taking the rest', () => {
    const parts = unwind({ shareCents: 1000, objects: [object('a', 3000), object('b', 3000), object('c', 3000)] }).parts;
    expect(parts.map((part) => part.share_cents)).toEqual([333, 333, 334]);
  });

  it('never lets rounding hand out more than the share', () => {
    const parts = unwind({ shareCents: 2, objects: [object('a', 1), object('b', 1), object('c', 1), object('d', 1)] }).parts;
    expect(parts.map((part) => part.share_cents)).toEqual([1, 1, 0, 0]);
  });

  it.each<[string, Partial<TradeInUnwindInput>, object]>([
    ['no outcome chosen keeps the object as credit', {}, { creditCents: 4000, unwoundCents: 0, degraded: [] }],
    ['given back for its full value', { choices: [{ trade_in_id: 't1', outcome: 'give_back' }] }, { creditCents: 0, unwoundCents: 4000, moneyCents: 0, parts: [{ trade_in_id: 't1', share_cents: 4000, outcome: 'give_back', record: 'given_back' }] }],
    ['paid back in money', { choices: [{ trade_in_id: 't1', outcome: 'money' }] }, { unwoundCents: 4000, moneyCents: 4000, parts: [{ outcome: 'money', record: 'money_refund' }] }],
    [
      'not given back for part of its value',
      { shareCents: 2000, choices: [{ trade_in_id: 't1', outcome: 'give_back' }] },
      { creditCents: 2000, unwoundCents: 0, degraded: [{ trade_in_id: 't1', requested: 'give_back', reason: 'partial_share' }] },
    ],
    [
      'an object sold on stays as credit with its warning',
      { objects: [object('t1', 4000, ['avoir', 'money'], 'sold_on')], choices: [{ trade_in_id: 't1', outcome: 'give_back' }] },
      { creditCents: 4000, degraded: [{ trade_in_id: 't1', requested: 'give_back', reason: 'sold_on' }] },
    ],
    [
      'money not open to this cashier',
      { objects: [object('t1', 4000, ['avoir', 'give_back'])], choices: [{ trade_in_id: 't1', outcome: 'money' }] },
      { creditCents: 4000, degraded: [{ requested: 'money', reason: 'outcome_unavailable' }] },
    ],
    [
      'a return selling new articles unwinds nothing',
      { sellsNewArticles: true, choices: [{ trade_in_id: 't1', outcome: 'give_back' }] },
      { creditCents: 4000, unwoundCents: 0, degraded: [{ requested: 'give_back', reason: 'replacement_sale' }] },
    ],
    ['no share', { shareCents: 0, choices: [{ trade_in_id: 't1', outcome: 'give_back' }] }, { parts: [], creditCents: 0, unwoundCents: 0 }],
  ])('%s', (_name, input, expected) => {
    expect(unwind(input)).toMatchObject(expected);
  });

  it.each<[string, Partial<TradeInUnwindInput>]>([
    ['a share above the objects', { shareCents: 4001 }],
    ['an object twice', { objects: [object('t1', 2000), object('t1', 2000)] }],
    ['an outcome for another object', { choices: [{ trade_in_id: 't9', outcome: 'avoir' }] }],
    ['an object given two outcomes', { choices: [{ trade_in_id: 't1', outcome: 'avoir' }, { trade_in_id: 't1', outcome: 'money' }] }],
    ['a fractional value', { objects: [object('t1', 4000.5)] }],
  ])('throws on %s', (_name, input) => {
    expect(() => unwind(input)).toThrow(RangeError);
  });
});

describe('exchange settlement', () => {
  const settle = (input: Partial<ExchangeSettlementInput>) => settleExchange({ returnedCents: 5000, newTotalCents: 0, mode: null, currency: 'EUR', ...input });
  const figures = ['refundMode', 'creditAppliedCents', 'cashNettedCents', 'toCollectCents', 'leftoverCents', 'cashOutCents'] as const;
  const figuresOf = (input: Partial<ExchangeSettlementInput>) => {
    const result = settle(input);
    if (!result.ok) return result.failure;
    return Object.fromEntries(figures.map((name) => [name, result[name]]));
  };
  const row = (refundMode: string, creditAppliedCents: number, cashNettedCents: number, toCollectCents: number, leftoverCents: number, cashOutCents: number) => ({ refundMode, creditAppliedCents, cashNettedCents, toCollectCents, leftoverCents, cashOutCents });
  // A sale of 100,00 € paid 60,00 € cash and 40,00 € by a trade-in of one object.
  const tradeIn: TradeInShareSource = { paid_cents: 4000, sale_total_cents: 10_000, shared_cents: 0, refunded_cents: 0 };
  const tradedIn = { tradeInShareSource: tradeIn, tradeInObjects: [object('t1', 4000)] };
  const card = { cardSources: [{ pi_row_id: 'pi_1', refundable_cents: 10_000, created_at: '2026-03-01T10:00:00Z', brand: 'visa', last4: '4242' }] };

  it.each<[string, Partial<ExchangeSettlementInput>, object | string]>([
    ['30 returned for a 50 article: applied, the rest to collect, no choice', { returnedCents: 3000, newTotalCents: 5000 }, row('credit_note', 3000, 0, 2000, 0, 0)],
    ['50 returned for 30 asks for a choice', { newTotalCents: 3000 }, 'choice_required'],
    ['50 returned for 30 as a credit note leaves 20 on it', { newTotalCents: 3000, mode: 'credit_note' }, row('credit_note', 3000, 0, 0, 2000, 0)],
    ['50 returned for 30 in cash hands 20 back', { newTotalCents: 3000, mode: 'cash_back' }, row('cash_back', 0, 3000, 0, 0, 2000)],
    ['a plain return in cash', { mode: 'cash_back' }, row('cash_back', 0, 0, 0, 0, 5000)],
    ['nothing returned', { returnedCents: 0, newTotalCents: 3000 }, 'nothing_returned'],
    [
      'a restored gift card is not part of the value to settle',
      { mode: 'cash_back', restoreSources: [{ stored_value_id: 'gc', kind: 'gift_card', code_last4: '1234', restorable_cents: 2000, blocked_reason: null }] },
      row('cash_back', 0, 0, 0, 0, 3000),
    ],
    [
      'a blocked gift card goes to the credit note, which pays the new articles first',
      { newTotalCents: 1000, mode: 'cash_back', restoreSources: [{ stored_value_id: 'gc', kind: 'gift_card', code_last4: '1234', restorable_cents: 2000, blocked_reason: 'expired' }] },
      row('credit_note', 1000, 0, 0, 1000, 3000),
    ],
    ['the trade-in fully returned, object given back, rest in cash', { returnedCents: 10_000, mode: 'cash_back', ...tradedIn, tradeInOutcomes: [{ trade_in_id: 't1', outcome: 'give_back' }] }, row('cash_back', 0, 0, 0, 0, 6000)],
    ['the trade-in fully returned, object paid back', { returnedCents: 10_000, mode: 'cash_back', ...tradedIn, tradeInOutcomes: [{ trade_in_id: 't1', outcome: 'money' }] }, row('cash_back', 0, 0, 0, 0, 10_000)],
    ['the trade-in fully returned, object kept as credit', { returnedCents: 10_000, mode: 'cash_back', ...tradedIn }, row('credit_note', 0, 0, 0, 4000, 6000)],
    [
      'a return paid wholly by a trade-in, object given back: nothing to choose',
      { returnedCents: 4000, tradeInShareSource: { paid_cents: 4000, sale_total_cents: 4000, shared_cents: 0, refunded_cents: 0 }, tradeInObjects: [object('t1', 4000)], tradeInOutcomes: [{ trade_in_id: 't1', outcome: 'give_back' }] },
      row('cash_back', 0, 0, 0, 0, 0),
    ],
    ['50 returned for 30 on a card takes 20 on it and asks where the rest goes', { newTotalCents: 3000, mode: 'card_back', ...card }, 'remainder_required'],
    ['the rest of a card refund as credit pays the new articles', { newTotalCents: 3000, mode: 'card_back', remainderMode: 'credit_note', ...card }, row('card_back', 3000, 0, 0, 0, 0)],
    ['the rest of a card refund in cash is netted', { newTotalCents: 3000, mode: 'card_back', remainderMode: 'cash_back', ...card }, row('card_back', 0, 3000, 0, 0, 0)],
    ['a plain card refund', { mode: 'card_back', ...card }, row('card_back', 0, 0, 0, 0, 0)],
    ['a card with nothing left', { mode: 'card_back', remainderMode: 'cash_back' }, 'card_unavailable'],
  ])('%s', (_name, input, expected) => {
    expect(figuresOf(input)).toEqual(expected);
  });

  it('gives the trade-in share, the objects unwound and the card plan', () => {
    const result = settle({ returnedCents: 10_000, mode: 'card_back', remainderMode: 'cash_back', ...tradedIn, tradeInOutcomes: [{ trade_in_id: 't1', outcome: 'give_back' }], cardSources: [{ ...card.cardSources[0]!, refundable_cents: 5000 }] });
    expect(result).toMatchObject({
      ok: true,
      tradeInShareCents: 4000,
      tradeInUnwound: [{ trade_in_id: 't1', share_cents: 4000, record: 'given_back' }],
      tradeInDegraded: [],
      cashOutCents: 1000,
      refundPlan: { legs: [{ leg: 'trade_in', amount_cents: 4000 }, { leg: 'card_back', amount_cents: 5000 }, { leg: 'cash_back', amount_cents: 1000 }] },
    });
  });

  it('gives back an object only for its full value', () => {
    const half = settle({ mode: 'cash_back', ...tradedIn, tradeInOutcomes: [{ trade_in_id: 't1', outcome: 'give_back' }] });
    expect(half).toMatchObject({ ok: true, tradeInShareCents: 2000, tradeInUnwound: [], tradeInDegraded: [{ reason: 'partial_share' }], leftoverCents: 2000, cashOutCents: 3000 });
  });

  it.each<[string, Partial<ExchangeSettlementInput>, object]>([
    ['a card refund with its rest in cash', { newTotalCents: 3000, mode: 'card_back', remainderMode: 'cash_back', ...card }, { refund_mode: 'card_back', card_refund_cents: 2000, remainder_mode: 'cash_back', cash_netted_cents: 3000 }],
    ['a card refund taking it all', { mode: 'card_back', remainderMode: 'cash_back', ...card }, { card_refund_cents: 5000, remainder_mode: null }],
    ['a cash refund', { newTotalCents: 3000, mode: 'cash_back' }, { refund_mode: 'cash_back', card_refund_cents: 0, remainder_mode: null, returned_cents: 5000, new_total_cents: 3000, cash_out_cents: 2000 }],
  ])('answers %s in the precheck\'s terms', (_name, input, expected) => {
    const result = settle(input);
    if (!result.ok) throw new Error(result.failure);
    expect(returnSettlementWire(result)).toMatchObject(expected);
  });
});
