import { describe, expect, it } from 'vitest';
import {
  EMPTY_REFUND_KEYS,
  isDefinitiveRefundFailure,
  refundKeyFor,
  refundKeysAfterFailure,
  refundKeysAfterSuccess,
  unansweredRefundOf,
  type RefundFailure,
  type RefundKeyScope,
  type RefundKeyStore,
} from './refundKeys.ts';

const scope = (lines: [string, number][], saleEntryId = 'entry-1'): RefundKeyScope => ({
  saleEntryId,
  lines: lines.map(([sale_line_id, quantity]) => ({ sale_line_id, quantity })),
  packs: [],
});
const oneLine = scope([['line-1', 1]]);

/** A key source that counts, so each new key is visible. */
function keys() {
  let issued = 0;
  return () => `key-${++issued}`;
}

describe('refund idempotency keys', () => {
  it.each<[string, RefundFailure, boolean]>([
    ['a server error', { status: 503, code: 'INTERNAL' }, false],
    ['no answer', { status: null }, false],
    ['no status at all', {}, false],
    ['a refund still running', { status: 409, code: 'CARD_REFUND_IN_PROGRESS' }, false],
    ['an unknown card outcome', { status: 409, code: 'CARD_REFUND_OUTCOME_UNKNOWN' }, false],
    ['a remainder mode asked for', { status: 422, code: 'CARD_REFUND_REMAINDER_REQUIRED' }, false],
    ['a refusal of the card', { status: 402, code: 'CARD_REFUND_REFUSED' }, true],
    ['a refusal without a code', { status: 400 }, true],
  ])('%s keeps the key unless definitive', (_name, failure, definitive) => {
    expect(isDefinitiveRefundFailure(failure)).toBe(definitive);
    const newKey = keys();
    const held = refundKeyFor(EMPTY_REFUND_KEYS, oneLine, null, newKey);
    const after = refundKeysAfterFailure(held.store, oneLine, failure);
    expect(refundKeyFor(after, oneLine, null, newKey).key).toBe(definitive ? 'key-2' : 'key-1');
  });

  it('keeps one key per selection while the remainder mode stays, and renews it when the mode changes', () => {
    const newKey = keys();
    let store: RefundKeyStore = EMPTY_REFUND_KEYS;
    const send = (selection: RefundKeyScope, remainder: 'cash_back' | 'credit_note' | null) => {
      const next = refundKeyFor(store, selection, remainder, newKey);
      store = next.store;
      return next.key;
    };
    expect(send(oneLine, null)).toBe('key-1');
    store = refundKeysAfterFailure(store, oneLine, { status: 422, code: 'CARD_REFUND_REMAINDER_REQUIRED' });
    // The mode asked for completes the same send, under whose key the card's answers are kept.
    expect(send(oneLine, 'cash_back')).toBe('key-1');
    store = refundKeysAfterFailure(store, oneLine, { status: 502 });
    expect(send(scope([['line-1', 1]]), 'cash_back')).toBe('key-1');
    store = refundKeysAfterFailure(store, oneLine, { status: 409, code: 'CARD_REFUND_REFUSED' });
    expect(send(oneLine, 'cash_back')).toBe('key-2');
    expect(send(oneLine, 'credit_note')).toBe('key-3');
    // Another quantity, or the same lines chosen on another entry, are other selections.
    expect(send(scope([['line-1', 2]]), 'cash_back')).toBe('key-4');
    expect(send(scope([['line-1', 1]], 'entry-2'), 'cash_back')).toBe('key-5');
    // The order of the lines and lines left at zero do not make another selection.
    expect(send(scope([['line-2', 1], ['line-1', 2], ['line-3', 0]]), null)).toBe('key-6');
    expect(send(scope([['line-1', 2], ['line-2', 1]]), null)).toBe('key-6');
  });

  it('keeps the key of an unanswered send even when the remainder mode changes', () => {
    const newKey = keys();
    const first = refundKeyFor(EMPTY_REFUND_KEYS, oneLine, 'cash_back', newKey);
    const lost = refundKeysAfterFailure(first.store, oneLine, { status: null });
    expect(unansweredRefundOf(lost, 'entry-1')?.key).toBe('key-1');
    expect(refundKeyFor(lost, oneLine, 'credit_note', newKey).key).toBe('key-1');
    // The retry's answer asks for a remainder: nothing is recorded yet, and the mode chosen next
    // completes that send under its key; a later change of mode renews it.
    const answered = refundKeysAfterFailure(lost, oneLine, { status: 422, code: 'CARD_REFUND_REMAINDER_REQUIRED' });
    expect(unansweredRefundOf(answered, 'entry-1')).toBeNull();
    const completed = refundKeyFor(answered, oneLine, 'credit_note', newKey);
    expect(completed.key).toBe('key-1');
    expect(refundKeyFor(completed.store, oneLine, 'cash_back', newKey).key).toBe('key-2');
  });

  it('drops every key of the entry after a success, and only those', () => {
    const newKey = keys();
    const a = refundKeyFor(EMPTY_REFUND_KEYS, oneLine, null, newKey);
    const b = refundKeyFor(a.store, scope([['line-2', 1]]), null, newKey);
    const c = refundKeyFor(b.store, scope([['line-1', 1]], 'entry-2'), null, newKey);
    const store = refundKeysAfterSuccess(c.store, 'entry-1');
    expect(store.map((record) => record.key)).toEqual(['key-3']);
    expect(refundKeyFor(store, oneLine, null, newKey).key).toBe('key-4');
  });
});
