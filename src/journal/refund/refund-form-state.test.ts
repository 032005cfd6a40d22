import { EMPTY_REFUND_KEYS, unansweredRefundOf } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import { ServiceAnswerError } from '../../services/remote-call.ts';
import type { NamedRefundableLine, SaleRefundCapacities } from './refund.api.ts';
import { refundFailureOf } from './refund-errors.ts';
import {
  initialRefundFormState,
  offeredModes,
  planNotice,
  prepareSubmission,
  refundFormReducer,
  refundPlan,
  refundTotal,
  submitLabel,
  unansweredForm,
  wholeTicketOffered,
  type RefundFormAction,
  type RefundFormContext,
  type RefundFormState,
} from './refund-form-state.ts';

const euros = (cents: number) => `${(cents / 100).toFixed(2)} €`;

const line = (id: string, sold: number, refundable: number, lineCents: number, pack: string | null = null): NamedRefundableLine => ({
  sale_line_id: id,
  product_name: `Article ${id}`,
  sale_pack_id: pack,
  quantity: sold,
  refunded_quantity: sold - refundable,
  refundable_quantity: refundable,
  line_ttc_cents: lineCents,
  refundable_ttc_cents: Math.round((lineCents * refundable) / sold),
});

const noCapacities: SaleRefundCapacities = {
  settles_booking: false,
  linked_to_booking: false,
  quote_deposit: false,
  card_refund: null,
  keyed_card_refund: null,
  tender_refunds: [],
  restore_sources: [],
  trade_in_share_source: null,
};

const card = (refundable: number, id = 'pi-1', created = '2026-12-01T10:00:00Z') => ({ pi_row_id: id, refundable_cents: refundable, created_at: created, brand: 'visa', last4: '4242' });

function contextWith(capacities: Partial<SaleRefundCapacities> = {}, lines: NamedRefundableLine[] = [line('l1', 2, 2, 6_000), line('l2', 1, 1, 4_000)]): RefundFormContext {
  return { saleEntryId: 'entry-1', currency: 'EUR', refundable: { lines, packs: [] }, capacities: { ...noCapacities, ...capacities } };
}

function run(context: RefundFormContext, ...actions: RefundFormAction[]): RefundFormState {
  return actions.reduce(refundFormReducer(context), initialRefundFormState(EMPTY_REFUND_KEYS));
}

const counter = () => {
  let issued = 0;
  return () => `00000000-0000-4000-8000-00000000000${++issued}`;
};

describe('refund form selection', () => {
  it('a pack of 2 whose line has 4 sold and 3 refundable allows 1 pack, and its amount is the line share', () => {
    const context: RefundFormContext = {
      ...contextWith(),
      refundable: { lines: [line('pl', 4, 3, 8_000, 'pack-1'), line('free', 1, 1, 1_000)], packs: [{ sale_pack_id: 'pack-1', name: 'Pack', quantity: 2, refundable_quantity: 2 }] },
    };
    const state = run(context, { type: 'pack', salePackId: 'pack-1', quantity: 2 });
    expect(state.packs).toEqual({ 'pack-1': 1 });
    // One pack is 2 of the 3 units left: a share, not the line's whole rest.
    expect(refundTotal(state, context)).toBe(4_000);
    // "Tout rendre" takes the one pack and the free line; the pack's line is not chosen on its own.
    const all = run(context, { type: 'all', chosen: true });
    expect([all.lines, all.packs]).toEqual([{ free: 1 }, { 'pack-1': 1 }]);
  });

  it('a line takes 0 to its refundable quantity; the whole rest is its refundable amount', () => {
    const context = contextWith({}, [line('l1', 3, 3, 1_000)]);
    expect(run(context, { type: 'line', saleLineId: 'l1', quantity: 9 }).lines).toEqual({ l1: 3 });
    expect(run(context, { type: 'line', saleLineId: 'l1', quantity: -1 }).lines).toEqual({ l1: 0 });
    expect(refundTotal(run(context, { type: 'line', saleLineId: 'l1', quantity: 1 }), context)).toBe(334);
    expect(refundTotal(run(context, { type: 'all', chosen: true }), context)).toBe(1_000);
  });
});

describe('modes offered', () => {
  const modes = (capacities: Partial<SaleRefundCapacities>) =>
    offeredModes({ ...noCapacities, ...capacities }, euros).map((option) => [option.mode, option.scheme, option.cap?.key ?? null, option.cap?.values?.amount ?? null]);

  it.each<[string, Partial<SaleRefundCapacities>, unknown[]]>([
    ['cash only', {}, [['cash_back', null, null, null], ['credit_note', null, null, null]]],
    ['a card with nothing left', { card_refund: { sources: [card(0)] } }, [['cash_back', null, null, null], ['credit_note', null, null, null]]],
    ['a card', { card_refund: { sources: [card(500)] } }, [['cash_back', null, null, null], ['credit_note', null, null, null], ['card_back', null, null, null]]],
    [
      'a keyed card never refunded',
      { keyed_card_refund: { refundable_cents: 3_000, paid_cents: 3_000, refunded_cents: 0 } },
      [['cash_back', null, null, null], ['credit_note', null, null, null], ['card_manual', null, 'journal.refund_cap_keyed_paid', '30.00 €']],
    ],
    [
      'a keyed card partly refunded',
      { keyed_card_refund: { refundable_cents: 1_000, paid_cents: 3_000, refunded_cents: 2_000 } },
      [['cash_back', null, null, null], ['credit_note', null, null, null], ['card_manual', null, 'journal.refund_cap_keyed_left', '10.00 €']],
    ],
    [
      'app tenders, one spent',
      { tender_refunds: [{ method: 'app_payment', payment_scheme: 'wero', refundable_cents: 2_500 }, { method: 'app_payment', payment_scheme: 'lydia', refundable_cents: 0 }] },
      [['cash_back', null, null, null], ['credit_note', null, null, null], ['tender_manual', 'wero', 'journal.refund_cap_tender', '25.00 €']],
    ],
    ['app tender of a booking', { settles_booking: true, tender_refunds: [{ method: 'app_payment', payment_scheme: 'wero', refundable_cents: 2_500 }] }, [['cash_back', null, null, null], ['credit_note', null, null, null]]],
    ['app tender of a quote deposit', { quote_deposit: true, tender_refunds: [{ method: 'app_payment', payment_scheme: 'wero', refundable_cents: 2_500 }] }, [['cash_back', null, null, null], ['credit_note', null, null, null]]],
  ])('%s', (_name, capacities, expected) => {
    expect(modes(capacities)).toEqual(expected);
  });
});

describe('plan, labels and checks', () => {
  const cards = { card_refund: { sources: [card(2_000, 'pi-2', '2026-12-02T10:00:00Z'), card(1_000, 'pi-1', '2026-12-01T10:00:00Z')] } };
  const keyed = { keyed_card_refund: { refundable_cents: 5_000, paid_cents: 5_000, refunded_cents: 0 } };
  const wero = { tender_refunds: [{ method: 'app_payment' as const, payment_scheme: 'wero', refundable_cents: 10_000 }] };
  const restore = { restore_sources: [{ stored_value_id: 'sv-1', kind: 'gift_card' as const, code_last4: '1111', restorable_cents: 10_000, blocked_reason: 'expired' }] };
  const all: RefundFormAction = { type: 'all', chosen: true };

  it.each<[string, Partial<SaleRefundCapacities>, RefundFormAction[], string, Record<string, string>]>([
    ['cash', {}, [all], 'journal.refund_submit_refund', { amount: '100.00 €' }],
    ['credit note', {}, [all, { type: 'mode', mode: 'credit_note', scheme: null }], 'journal.refund_submit_credit_note', { amount: '100.00 €' }],
    ['card', cards, [all, { type: 'mode', mode: 'card_back', scheme: null }], 'journal.refund_submit_refund', { amount: '100.00 €' }],
    ['app', wero, [all, { type: 'mode', mode: 'tender_manual', scheme: 'wero' }], 'journal.refund_submit_tender', { amount: '100.00 €', brand: 'Wero' }],
    ['external terminal', keyed, [all, { type: 'mode', mode: 'card_manual', scheme: null }], 'journal.refund_submit_card_manual', { amount: '100.00 €' }],
    [
      'external terminal cancelling',
      keyed,
      [all, { type: 'mode', mode: 'card_manual', scheme: null }, { type: 'reason', reason: 'duplicate_ticket' }],
      'journal.refund_submit_cancel',
      { amount: '100.00 €' },
    ],
    // Everything goes back to a blocked gift card, whose part falls to the credit note.
    ['cash wholly on a blocked restore', restore, [all], 'journal.refund_submit_credit_note', { amount: '100.00 €' }],
  ])('submit label: %s', (_name, capacities, actions, key, values) => {
    const context = contextWith(capacities);
    const state = run(context, ...actions);
    expect(submitLabel(state, refundPlan(state, context), refundTotal(state, context), euros)).toEqual({ key, values });
  });

  it.each<[string, Partial<SaleRefundCapacities>, RefundFormAction[], string]>([
    ['nothing chosen, even with a reason missing', keyed, [{ type: 'mode', mode: 'card_manual', scheme: null }], 'journal.refund_error_generic'],
    ['card that can take nothing, before the reason', { ...keyed, card_refund: { sources: [card(0)] } }, [all, { type: 'mode', mode: 'card_back', scheme: null }, { type: 'reason', reason: 'other' }], 'journal.refund_card_unavailable'],
    ['card short without remainder, before the reason', cards, [all, { type: 'mode', mode: 'card_back', scheme: null }, { type: 'reason', reason: 'other' }], 'journal.refund_remainder_amount'],
    ['external terminal without reason', keyed, [all, { type: 'mode', mode: 'card_manual', scheme: null }, { type: 'remainder', remainderMode: 'cash_back' }], 'journal.refund_reason_required'],
    ['other without comment', {}, [all, { type: 'reason', reason: 'other' }, { type: 'note', note: '   ' }], 'journal.refund_reason_note_required'],
  ])('submission refused: %s', (_name, capacities, actions, key) => {
    const context = contextWith(capacities);
    const submission = prepareSubmission(run(context, ...actions), context, euros, counter());
    expect(submission.ok ? null : submission.error.key).toBe(key);
  });

  it('the card plan takes the oldest card first and asks for the rest', () => {
    const context = contextWith(cards);
    const state = run(context, all, { type: 'mode', mode: 'card_back', scheme: null });
    const plan = refundPlan(state, context)!;
    expect(plan.legs.map((leg) => [leg.leg, leg.amount_cents, 'pi_row_id' in leg ? leg.pi_row_id : null])).toEqual([
      ['card_back', 1_000, 'pi-1'],
      ['card_back', 2_000, 'pi-2'],
    ]);
    expect(planNotice(state, plan, euros)).toEqual({ key: 'journal.refund_remainder_amount', values: { amount: '70.00 €' } });
    const submission = prepareSubmission(run(context, all, { type: 'mode', mode: 'card_back', scheme: null }, { type: 'remainder', remainderMode: 'cash_back' }), context, euros, counter());
    expect(submission.ok && submission.body).toMatchObject({ mode: 'card_back', remainder_mode: 'cash_back', idempotency_key: expect.any(String) });
  });

  it('every mode carries its key; the app and the external terminal carry their reason and tender', () => {
    const context = contextWith({ ...keyed, ...wero });
    const bodyOf = (...actions: RefundFormAction[]) => {
      const submission = prepareSubmission(run(context, all, ...actions), context, euros, counter());
      if (!submission.ok) throw new Error(submission.error.key);
      return submission.body;
    };
    expect(bodyOf()).toEqual({ mode: 'cash_back', lines: [{ sale_line_id: 'l1', quantity: 2 }, { sale_line_id: 'l2', quantity: 1 }], packs: [], idempotency_key: expect.any(String) });
    expect(bodyOf({ type: 'mode', mode: 'credit_note', scheme: null }, { type: 'reason', reason: 'customer_return' })).toMatchObject({
      mode: 'credit_note',
      idempotency_key: expect.any(String),
      reason: { code: 'customer_return', note: null },
    });
    expect(bodyOf({ type: 'mode', mode: 'tender_manual', scheme: 'wero' }, { type: 'reason', reason: 'other' }, { type: 'note', note: ' client parti ' })).toMatchObject({
      mode: 'tender_manual',
      tender: { method: 'app_payment', payment_scheme: 'wero' },
      reason: { code: 'other', note: 'client parti' },
    });
  });

  it('"Tout retourner" is offered to a cancellation on the external terminal until the whole ticket is chosen', () => {
    const context = contextWith(keyed);
    const partial = run(context, { type: 'line', saleLineId: 'l1', quantity: 1 }, { type: 'mode', mode: 'card_manual', scheme: null }, { type: 'reason', reason: 'entry_error' });
    expect(wholeTicketOffered(partial, context)).toBe(true);
    expect(wholeTicketOffered(refundFormReducer(context)(partial, all), context)).toBe(false);
    expect(wholeTicketOffered(refundFormReducer(context)(partial, { type: 'reason', reason: 'customer_return' }), context)).toBe(false);
  });
});

describe('the key across a lost answer, a remainder change and a success', () => {
  const context = contextWith({ card_refund: { sources: [card(3_000)] } });
  const reduce = refundFormReducer(context);

  function send(state: RefundFormState, newKey: () => string) {
    const submission = prepareSubmission(state, context, euros, newKey);
    if (!submission.ok) throw new Error(submission.error.key);
    return { state: reduce(state, { type: 'sending', keys: submission.keys, scope: submission.scope }), key: submission.body.idempotency_key };
  }
  const fail = (state: RefundFormState, error: unknown) => {
    const failure = refundFailureOf(error, state.mode);
    return reduce(state, { type: 'failed', status: failure.status, code: failure.code, error: { key: failure.key } });
  };

  it('keeps the key while the outcome is open or a remainder is asked, renews it when the remainder changes, drops it after the success', () => {
    const newKey = counter();
    let state = run(context, { type: 'all', chosen: true }, { type: 'mode', mode: 'card_back', scheme: null }, { type: 'remainder', remainderMode: 'cash_back' });
    let sent = send(state, newKey);
    expect(sent.key).toMatch(/1$/);
    // No answer: the form keeps the selection and its terms until the retry.
    state = fail(sent.state, new TypeError('Failed to fetch'));
    expect([state.phase, state.error?.key]).toEqual(['unknown', 'journal.refund_outcome_unknown']);
    const locked = [
      reduce(state, { type: 'line', saleLineId: 'l1', quantity: 0 }),
      reduce(state, { type: 'remainder', remainderMode: 'credit_note' }),
      reduce(state, { type: 'all', chosen: false }),
    ];
    for (const after of locked) expect([after.lines, after.remainderMode]).toEqual([state.lines, 'cash_back']);
    sent = send(state, newKey);
    expect(sent.key).toMatch(/1$/);
    // The card gave part back, then asks where the rest goes: the choice completes the same send.
    state = fail(sent.state, new ServiceAnswerError(409, 'CARD_REFUND_REMAINDER_REQUIRED', {}));
    expect([state.phase, state.short, state.remainderMode, state.error?.key]).toEqual(['idle', true, null, 'journal.refund_card_short']);
    state = reduce(state, { type: 'remainder', remainderMode: 'credit_note' });
    sent = send(state, newKey);
    expect(sent.key).toMatch(/1$/);
    // Answered for good, then another remainder mode: a new send, a new key.
    state = fail(sent.state, new ServiceAnswerError(409, 'CARD_REFUND_REFUSED', {}));
    state = reduce(reduce(state, { type: 'remainder', remainderMode: 'cash_back' }), { type: 'remainder', remainderMode: 'credit_note' });
    sent = send(state, newKey);
    expect(sent.key).toMatch(/2$/);
    // A server failure after the write: same key again.
    state = fail(sent.state, new ServiceAnswerError(502, 'HTTP 502', {}));
    expect(state.phase).toBe('unknown');
    sent = send(state, newKey);
    expect(sent.key).toMatch(/2$/);
    state = reduce(sent.state, { type: 'succeeded', reply: { journal_entry_id: 'r1' } as never });
    expect([state.phase, state.keys]).toEqual(['done', []]);
  });

  it('a form closed while its send is out opens again as unanswered, on the send\'s key whatever the remainder mode', () => {
    const newKey = counter();
    const state = run(context, { type: 'all', chosen: true }, { type: 'mode', mode: 'card_back', scheme: null }, { type: 'remainder', remainderMode: 'cash_back' });
    const sent = send(state, newKey);
    const reopened = unansweredForm(sent.state);
    expect([reopened.phase, reopened.error?.key, reopened.lines, reopened.remainderMode]).toEqual(['unknown', 'journal.refund_outcome_unknown', state.lines, 'cash_back']);
    expect(unansweredRefundOf(reopened.keys, 'entry-1')?.key).toBe(sent.key);
    expect(send(reopened, newKey).key).toBe(sent.key);
    // A form not sending is kept as it is.
    expect(unansweredForm(state)).toBe(state);
  });

  it('a definitive refusal frees the key and the form', () => {
    const newKey = counter();
    const state = run(context, { type: 'all', chosen: true }, { type: 'mode', mode: 'cash_back', scheme: null });
    const after = fail(send(state, newKey).state, new ServiceAnswerError(409, 'NO_OPEN_SESSION', {}));
    expect([after.phase, after.error?.key, after.keys]).toEqual(['idle', 'journal.refund_error_no_session', []]);
    expect(send(after, newKey).key).toMatch(/2$/);
  });
});

describe('refund error texts', () => {
  it.each<[string, string, number | null, string]>([
    ['NO_OPEN_SESSION', 'cash_back', 409, 'journal.refund_error_no_session'],
    ['REFUND_CONCURRENT_CHANGE', 'cash_back', 409, 'journal.refund_error_concurrent_change'],
    ['REFUND_QUANTITY_EXCEEDS_REFUNDABLE', 'cash_back', 409, 'journal.refund_error_already_refunded'],
    ['CARD_REFUND_LINE_NOT_ELIGIBLE', 'card_manual', 422, 'card_refund.error_line_not_eligible_external'],
    ['CARD_REFUND_LINE_NOT_ELIGIBLE', 'card_back', 422, 'card_refund.error_line_not_eligible'],
    ['KEYED_CARD_REFUND_UNAVAILABLE', 'card_manual', 409, 'card_refund.error_keyed_unavailable'],
    ['CARD_REFUND_UNAVAILABLE', 'card_back', 409, 'card_refund.error_unavailable'],
    ['CARD_REFUND_NOT_FOUND', 'card_back', 404, 'card_refund.error_already_handled'],
    ['STORED_VALUE_BUSY', 'cash_back', 409, 'card_refund.error_stored_value_busy'],
    ['DEPOSIT_CONSUMED_BY_CONVERSION', 'cash_back', 409, 'journal.refund_error_deposit_consumed'],
    ['SOMETHING_ELSE', 'cash_back', 400, 'journal.refund_error_generic'],
    ['HTTP 500', 'cash_back', 500, 'journal.refund_outcome_unknown'],
  ])('%s (%s, %s)', (message, mode, status, key) => {
    const failure = refundFailureOf(new ServiceAnswerError(status!, message, {}), mode as never);
    expect(failure.key).toBe(key);
    expect(failure.reload).toBe(message === 'REFUND_CONCURRENT_CHANGE');
  });
});
