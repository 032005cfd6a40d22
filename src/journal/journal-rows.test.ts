import type { JournalEntry } from '@tarvo/caisse-core';
import type { TFunction } from 'i18next';
import { describe, expect, it } from 'vitest';
import { setActiveCurrency } from '../money';
import { detailLine, isTruncated, operationKey, relatedEntries, rowTarget, shortHash } from './journal-rows';

const t = ((key: string) => key) as unknown as TFunction;
let next = 0;
const entry = (entry_type: string, extra: Partial<JournalEntry> = {}): JournalEntry => ({
  id: `e${++next}`,
  sequence_number: next,
  terminal_id: 't1',
  entry_type,
  amount_total_cents: 0,
  entry_hash: 'abcdef0123',
  payload: {},
  ...extra,
});

it.each([
  [entry('refund', { payload: { mode: 'credit_note' } }), 'journal.type_avoir'],
  [entry('refund', { payload: { mode: 'card_back' } }), 'journal.type_refund'],
  [entry('correction', { payload: { correction_kind: 'vat_regularisation' } }), 'journal.type_vat_regularisation'],
  [entry('correction', { payload: { correction_kind: 'payment' } }), 'journal.type_correction'],
  [entry('cash_out', { payload: { category: 'caution' } }), 'journal.type_cash_out_caution'],
  [entry('sale', { tarvo_booking: {}, payload: { lines: [{}] } }), 'journal.type_booking_balance'],
  [entry('sale', { tarvo_booking: {}, payload: { lines: [{}, {}] } }), 'journal.type_sale_with_booking'],
  [entry('reservation.amount_changed'), 'journal.type_reservation_amount_changed'],
])('the operation of %o reads %s', (row, key) => {
  expect(operationKey(row)).toBe(key);
});

it.each([
  ['abcdef0123', 'abcd·ef01…'],
  ['abcdef', 'abcd·ef…'],
  ['ab', 'ab·…'],
])('the hash %s shows as %s', (hash, shown) => {
  expect(shortHash(hash)).toBe(shown);
});

it('a period of exactly 5000 entries is truncated, one less is not', () => {
  expect(isTruncated(new Array(5000))).toBe(true);
  expect(isTruncated(new Array(4999))).toBe(false);
});

describe('related entries', () => {
  const opening = entry('session_open');
  const closing = entry('session_close');
  const session = { opening_entry_id: opening.id, closing_entry_id: closing.id, variance_entry_id: null };
  const sale = entry('sale', { sale_id: 'sale-1', cash_session: session });
  const refund = entry('refund', { payload: { sale_id: sale.id, mode: 'credit_note', credit_note_issued: { code_last4: 'K7Q2' } } });
  const cashRefund = entry('refund', { payload: { sale_id: sale.id, mode: 'cash_back' } });
  // On the card, with the rest in cash: a refund, not a credit note.
  const cardRefund = entry('refund', { payload: { sale_id: sale.id, mode: 'card_back', settlement: { legs: [{ method: 'card', amount_cents: 1200 }, { method: 'cash', amount_cents: 800 }] } } });
  const appRefund = entry('refund', { payload: { sale_id: sale.id, mode: 'tender_manual', settlement: { legs: [{ method: 'tender_manual', amount_cents: 500 }] } } });
  const wrongRefund = entry('refund', { payload: { sale_id: 'sale-1', mode: 'cash_back' } });
  const correction = entry('correction', { payload: { sale_id: 'sale-1', correction_kind: 'settlement_regularisation' } });
  const wrongCorrection = entry('correction', { payload: { sale_id: sale.id } });
  const all = [sale, refund, cashRefund, cardRefund, appRefund, wrongRefund, correction, wrongCorrection, opening, closing];

  it('of a sale: refunds by its entry id, corrections by its sale id, its cash session', () => {
    expect(Object.fromEntries(relatedEntries(sale, all, t))).toEqual({
      [refund.id]: '••••K7Q2',
      [cashRefund.id]: 'journal.type_refund',
      [cardRefund.id]: 'journal.method_card_stripe + journal.method_cash',
      [appRefund.id]: 'journal.method_tender_manual',
      [correction.id]: 'journal.type_settlement_regularisation',
      [opening.id]: 'journal.type_session_open',
      [closing.id]: 'journal.type_session_close',
    });
  });

  it('of a refund or a correction: the original sale', () => {
    expect(relatedEntries(refund, all, t).get(sale.id)).toBe('journal.related_original_sale');
    expect(relatedEntries(correction, all, t).get(sale.id)).toBe('journal.related_original_sale');
    expect(relatedEntries(wrongCorrection, all, t).has(sale.id)).toBe(false);
  });
});

it.each([
  [entry('z_closure', { payload: { closure_number: 12 } }), { closure: { periodType: 'daily', closureNumber: '12' } }],
  [entry('yearly_closure', { payload: { closure_number: 2 } }), { closure: { periodType: 'yearly', closureNumber: '2' } }],
  [entry('monthly_closure', { id: 'm0', payload: { closure_number: 0 } }), { entryId: 'm0' }],
  [entry('z_closure', { id: 'z1', payload: { closure_number: 1.5 } }), { entryId: 'z1' }],
  [entry('sale', { sale_id: 's9' }), { saleId: 's9' }],
  [entry('cash_in', { id: 'c1' }), { entryId: 'c1' }],
  [entry('refund', { id: 'r1', sale_id: 's9' }), { entryId: 'r1' }],
])('opening %o leads to %o', (row, target) => {
  expect(rowTarget(row)).toEqual(target);
});

describe('detail lines', () => {
  const named = ((key: string, values?: Record<string, unknown>) => `${key}${values ? ` ${JSON.stringify(values)}` : ''}`) as unknown as TFunction;
  it.each([
    ['a sale by its distinct methods and scheme names', entry('sale', { payload: { lines: [{}, {}], payments: [{ method: 'cash' }, { method: 'cash' }, { method: 'local_currency', payment_scheme: 'eusko' }] } }), 'journal.method_cash + Eusko · journal.detail_line_count {"count":2}'],
    ['a cash refund without legs', entry('refund', { payload: { mode: 'cash_back' } }), 'journal.detail_cash_refund'],
    ['a credit-note refund with its masked code', entry('refund', { payload: { mode: 'credit_note', settlement: { legs: [{ method: 'credit_note' }] }, credit_note_issued: { code_last4: 'AB12' } } }), 'journal.method_credit_note · ••••AB12'],
    ['a refund on the external terminal from the platform', entry('refund', { initiated_by: 'platform', payload: { mode: 'card_manual', settlement: { legs: [{ method: 'card_manual' }, { method: 'other' }] } } }), 'journal.detail_external_terminal + journal.method_misc · journal.refund_from_tarvo'],
    ['a correction of kind without figures', entry('correction', { payload: { correction_kind: 'payment' } }), ''],
  ])('%s', (_name, row, line) => {
    expect(detailLine(row, named)).toBe(line);
  });
});

it('a drawer variance names its reason as the count named it, an unknown code as it came', () => {
  setActiveCurrency('EUR');
  const texts: Record<string, string> = { 'session.reason_miscount_label': 'Erreur de comptage' };
  const translate = ((key: string, values?: { reason?: string; defaultValue?: string }) =>
    key === 'journal.detail_variance' ? values?.reason : (texts[key] ?? values?.defaultValue)) as unknown as TFunction;
  const variance = (reason: string) => detailLine(entry('cash_variance_justification', { payload: { variance_cents: -500, variance_reason: reason } }), translate);
  expect(variance('miscount')).toBe('Erreur de comptage');
  expect(variance('hors_liste')).toBe('hors_liste');
});
