import { parseMoneyInput, type JournalEntry } from '@tarvo/caisse-core';
import { describe, expect, test } from 'vitest';
import { addedLegLine, currentLegsOf, judgeLegDraft, refundCorrectionOfferOf, type LegDraftLine } from './refund-legs.ts';

const entry = (id: string, sequence: number, at: string, fields: Partial<JournalEntry>): JournalEntry =>
  ({ id, sequence_number: sequence, terminal_id: 't', entry_type: 'correction', amount_total_cents: 0, entry_hash: '', occurred_at: at, payload: {}, ...fields }) as JournalEntry;
const refund = entry('r1', 1, '2026-12-14T09:00:00Z', {
  entry_type: 'refund',
  entry_cash_session_id: 's1',
  act_session_status: 'open',
  entry_closure: null,
  payload: { settlement: { legs: [{ method: 'credit_note', amount_cents: 300 }, { method: 'cash', amount_cents: 1000 }] } },
});
const correction = (id: string, sequence: number, at: string, legs: unknown[], refundId = 'r1') =>
  entry(id, sequence, at, { payload: { correction_kind: 'refund_payment_breakdown', target: 'refund', refund_entry_id: refundId, legs } });

test('the legs read are the latest correction’s, oldest first, of this refund only', () => {
  const later = correction('c2', 3, '2026-12-14T11:00:00Z', [{ method: 'credit_note', amount_cents: 300 }, { method: 'card_manual', amount_cents: 1000 }]);
  const earlier = correction('c1', 2, '2026-12-14T10:00:00Z', [{ method: 'credit_note', amount_cents: 300 }, { method: 'cash', amount_cents: 400 }, { method: 'card_manual', amount_cents: 600 }]);
  const another = correction('c3', 4, '2026-12-14T12:00:00Z', [{ method: 'cash', amount_cents: 1 }], 'r2');
  expect(currentLegsOf(refund, [later, another, earlier])).toEqual([{ method: 'credit_note', amount_cents: 300 }, { method: 'card_manual', amount_cents: 1000 }]);
  expect(currentLegsOf(refund, [another])).toEqual(refund.payload.settlement!.legs);
});

describe('which correction a refund offers', () => {
  const legs = [{ method: 'cash', amount_cents: 1000 }];
  const viewer = { canRefund: true, owner: false, training: false, currentSessionId: 's1' };
  test.for([
    ['in place at its drawer’s till', refund, legs, viewer, 'correct'],
    ['not at another till', refund, legs, { ...viewer, currentSessionId: 's2' }, null],
    ['locked when refunded in an app', refund, [...legs, { method: 'tender_manual', amount_cents: 200 }], { ...viewer, owner: true }, 'locked'],
    ['nothing without a movable leg', refund, [{ method: 'credit_note', amount_cents: 1000 }], viewer, null],
    ['an owner once counted by a closure', { ...refund, entry_closure: { period_type: 'daily', closure_number: 3 } }, legs, { ...viewer, owner: true }, 'regularise'],
    ['an owner once its drawer closed', { ...refund, act_session_status: 'closed' as const }, legs, { ...viewer, owner: true }, 'regularise'],
    ['nobody in training', refund, legs, { ...viewer, owner: true, training: true }, null],
  ] as const)('%s', ([, shown, shownLegs, who, offer]) => {
    expect(refundCorrectionOfferOf(shown, shownLegs, who)).toBe(offer);
  });
});

describe('the draft of a refund correction', () => {
  const movable = [{ method: 'cash', amount_cents: 1000 }];
  const line = (method: 'cash' | 'card_manual', amountText: string): LegDraftLine => ({ id: `${method}${amountText}`, method, amountText });
  const judge = (lines: LegDraftLine[]) => judgeLegDraft(lines, movable, (text) => parseMoneyInput(text, 'EUR'));
  test.for([
    ['a split between cash and the terminal', [line('cash', '4'), line('card_manual', '6')], { remainderCents: 0, repeated: false, unchanged: false, ready: true }],
    ['all on the terminal', [line('card_manual', '10')], { ready: true }],
    ['the same leg', [line('cash', '10')], { unchanged: true, ready: false }],
    ['a method twice', [line('cash', '4'), line('cash', '6')], { repeated: true, ready: false }],
    ['something left', [line('card_manual', '6')], { remainderCents: 400, ready: false }],
    ['an amount that does not read', [line('card_manual', 'six')], { unreadable: true, ready: false }],
  ] as const)('%s', ([, lines, expected]) => {
    expect(judge([...lines])).toMatchObject(expected);
  });

  test('a second line takes the other method and what is left; there is no third', () => {
    const format = (cents: number) => String(cents / 100);
    expect(addedLegLine([line('cash', '4')], 600, format, () => 'n')).toEqual({ id: 'n', method: 'card_manual', amountText: '6' });
    expect(addedLegLine([line('card_manual', '4')], 600, format, () => 'n')?.method).toBe('cash');
    expect(addedLegLine([line('cash', '4'), line('card_manual', '6')], 0, format, () => 'n')).toBeNull();
  });
});
