import { describe, expect, it } from 'vitest';
import { ServiceAnswerError, UnreachableError } from '../../services/remote-call.ts';
import { settleExchange, type ExchangeSettlement } from '@tarvo/caisse-core';
import type { ReturnContext } from './return-context.ts';
import { onlyCardShort, returnTermsOf, sameSettlement, sendOutcomeOf } from './return-request.ts';

const answer = (status: number, message: string) => new ServiceAnswerError(status, message, {});

describe('what a failed recording of a return means', () => {
  it.each([
    ['no answer at all', new UnreachableError(new Error('network')), { kind: 'unknown' }],
    ['a 502 after the write', answer(502, 'BAD_GATEWAY'), { kind: 'unknown' }],
    ['a card refund still running', answer(409, 'CARD_REFUND_IN_PROGRESS'), { kind: 'unknown' }],
    ['only the remainder to choose', answer(409, 'CARD_REFUND_REMAINDER_REQUIRED: 1500 on the card, 3500 left'), { kind: 'remainder_required' }],
    ['a refusal for good', answer(409, 'RETURN_SETTLEMENT_CHANGED: 1000 tendered for 2000 to collect'), { kind: 'definitive', code: 'RETURN_SETTLEMENT_CHANGED', message: 'RETURN_SETTLEMENT_CHANGED: 1000 tendered for 2000 to collect' }],
  ])('%s', (_, error, outcome) => {
    expect(sendOutcomeOf(error)).toEqual(outcome);
  });
});

describe('the service’s figures against the till’s', () => {
  const card = (refundable: number) => [{ pi_row_id: 'pi', refundable_cents: refundable, created_at: '2026-12-01T10:00:00.000Z', brand: 'visa', last4: '4242' }];
  const settled = (refundable: number, newTotal = 0) =>
    settleExchange({ returnedCents: 5_000, newTotalCents: newTotal, mode: 'card_back', remainderMode: 'cash_back', currency: 'EUR', cardSources: card(refundable) }) as ExchangeSettlement & { ok: true };
  const wire = (settlement: ExchangeSettlement) => ({
    trade_in_unwound: [],
    refund_mode: settlement.refundMode,
    card_refund_cents: settlement.refundPlan?.ok ? settlement.refundPlan.cardCents : 0,
    remainder_mode: 'cash_back' as const,
    returned_cents: settlement.returnedCents,
    new_total_cents: settlement.newTotalCents,
    credit_applied_cents: settlement.creditAppliedCents,
    cash_netted_cents: settlement.cashNettedCents,
    to_collect_cents: settlement.toCollectCents,
    leftover_cents: settlement.leftoverCents,
    cash_out_cents: settlement.cashOutCents,
  });

  it('goes on when only the card takes less, the rest going to the remainder', () => {
    expect(sameSettlement(settled(5_000), wire(settled(5_000)))).toBe(true);
    expect(sameSettlement(settled(5_000), wire(settled(2_000)))).toBe(false);
    expect(onlyCardShort(settled(5_000), wire(settled(2_000)))).toBe(true);
  });

  it('stops when anything else moved: more on the card, or new articles priced otherwise', () => {
    expect(onlyCardShort(settled(2_000), wire(settled(5_000)))).toBe(false);
    expect(onlyCardShort(settled(5_000, 1_000), wire(settled(2_000, 1_500)))).toBe(false);
  });
});

describe('what the return takes back, as sent', () => {
  it('names the serialised units picked on their line, and no units on a line counted by quantity', () => {
    const context = {
      saleEntryId: 'entry',
      selection: { lines: [{ saleLineId: 'bikes', quantity: 1, unitIds: ['u2'] }, { saleLineId: 'tubes', quantity: 2, unitIds: [] }], packs: [] },
      choice: 'cash_back',
      remainder: null,
      tenderScheme: null,
      reason: null,
      tradeInOutcomes: {},
    } as unknown as ReturnContext;
    const settlement = settleExchange({ returnedCents: 1_000, newTotalCents: 0, mode: 'cash_back', currency: 'EUR' }) as ExchangeSettlement;
    expect(returnTermsOf(context, settlement).refund.lines).toEqual([
      { sale_line_id: 'bikes', quantity: 1, sale_line_unit_ids: ['u2'] },
      { sale_line_id: 'tubes', quantity: 2 },
    ]);
  });
});
