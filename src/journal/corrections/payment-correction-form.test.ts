import { parseMoneyInput } from '@tarvo/caisse-core';
import { describe, expect, test } from 'vitest';
import { addedLine, correctionOfferOf, judgeDraft, methodChoicesOf, startingLines, withoutLine, type DraftLine, type SalePayment } from './payment-correction-form.ts';

const paid = (method: string, amount_cents: number, extra: Partial<SalePayment> = {}): SalePayment => ({ method, amount_cents, payment_scheme: null, received_cents: null, ...extra });
const line = (choice: string, amountText: string): DraftLine => ({ id: `${choice}-${amountText}`, choice, amountText });
const format = (cents: number) => (cents / 100).toFixed(2).replace('.', ',');

// 50 € card, 10 € cash that gave change (locked), 5 € by the integrated terminal (locked).
const payments = [paid('card', 5000), paid('cash', 1000, { received_cents: 2000 }), paid('card_stripe', 500)];
const choices = methodChoicesOf(payments, [{ method: 'local_currency', payment_scheme: 'eusko' }]);
const judge = (lines: DraftLine[], extra: { keyed?: number; cashLimit?: number | null } = {}) =>
  judgeDraft(lines, { payments, choices, parse: (text) => parseMoneyInput(text, 'EUR'), keyedRefundedCents: extra.keyed ?? 0, cashLimitCents: extra.cashLimit ?? null });

describe('the draft of a correction', () => {
  test('starts from the correctable lines only, and the locked ones go out unchanged with the edited ones', () => {
    const start = startingLines(payments, format, () => 'id');
    expect(start).toEqual([{ id: 'id', choice: 'card:', amountText: '50,00' }]);
    const verdict = judge([line('card:', '20'), line('cash:', '30')]);
    expect(verdict).toMatchObject({ totalCents: 5000, remainderCents: 0, rule: null, ready: true });
    expect(verdict.payments).toEqual([
      { method: 'cash', amount_cents: 1000 },
      { method: 'card_stripe', amount_cents: 500 },
      { method: 'card', amount_cents: 2000 },
      { method: 'cash', amount_cents: 3000 },
    ]);
  });

  test.for([
    ['nothing changed', [line('card:', '50')], { rule: 'PAYMENT_CORRECTION_UNCHANGED', remainderCents: 0, ready: false }],
    ['less than the total', [line('card:', '45')], { rule: 'PAYMENT_CORRECTION_TOTAL_CHANGED', remainderCents: 500, ready: false }],
    ['more than the total', [line('card:', '45'), line('cash:', '10')], { rule: 'PAYMENT_CORRECTION_TOTAL_CHANGED', remainderCents: -500, ready: false }],
    ['an amount that does not read', [line('card:', '4x')], { unreadable: true, rule: null, ready: false }],
    ['an empty added line', [line('card:', '50'), line('cash:', '')], { unreadable: true, ready: false }],
    ['a zero line', [line('card:', '50'), line('cash:', '0')], { unreadable: true, ready: false }],
    ['a scheme the shop offers', [line('local_currency:eusko', '50')], { rule: null, ready: true }],
  ] as const)('%s', ([, lines, expected]) => {
    expect(judge([...lines])).toMatchObject(expected);
  });

  test('the keyed card may not fall below what the external terminal refunded, and cash above the ceiling warns without blocking', () => {
    expect(judge([line('card:', '10'), line('cash:', '40')], { keyed: 1500 })).toMatchObject({ belowKeyedRefund: true, ready: false });
    expect(judge([line('card:', '15'), line('cash:', '35')], { keyed: 1500 })).toMatchObject({ belowKeyedRefund: false, ready: true });
    // The cash that gave change counts too: 10 € + 35 € is above a 40 € ceiling.
    expect(judge([line('card:', '15'), line('cash:', '35')], { cashLimit: 4000 })).toMatchObject({ aboveCashLimit: true, cashCents: 4500, ready: true });
  });

  test('"Ajouter un moyen" adds cash worth the remainder, and the last line stays', () => {
    expect(addedLine(500, format, () => 'n')).toEqual({ id: 'n', choice: 'cash:', amountText: '5,00' });
    expect(addedLine(-500, format, () => 'n').amountText).toBe('');
    const only = [line('card:', '50')];
    expect(withoutLine(only, only[0]!.id)).toBe(only);
    expect(withoutLine([...only, line('cash:', '1')], only[0]!.id)).toEqual([line('cash:', '1')]);
  });

  test('method choices: plain correctable methods, then scheme pairs of the tenders and the sale, never a locked method', () => {
    const keys = methodChoicesOf([paid('voucher', 100, { payment_scheme: 'kadeos' }), paid('gift_card', 100)], [{ method: 'local_currency', payment_scheme: 'eusko' }, { method: 'card_stripe', payment_scheme: null }]).map((choice) => choice.key);
    expect(keys).toEqual(['cash:', 'card:', 'check:', 'transfer:', 'meal_voucher:', 'holiday_voucher:', 'local_currency:eusko', 'voucher:kadeos']);
  });
});

describe('which correction is offered', () => {
  const viewer = { canRefund: true, owner: false, training: false, currentSessionId: 's1' };
  const open = { cash_session_id: 's1', cash_session_open: true, sale_closure: null };
  const sealed = { ...open, sale_closure: { period_type: 'daily', closure_number: 12 } };
  const closed = { ...open, cash_session_open: false };
  test.for([
    ['in place at the drawer’s till', open, viewer, true, 'correct'],
    ['not at another till', open, { ...viewer, currentSessionId: 's2' }, true, null],
    ['not without the refund right', open, { ...viewer, canRefund: false }, true, null],
    ['not without sealed payments', open, viewer, false, null],
    ['an owner once the day is sealed', sealed, { ...viewer, owner: true }, true, 'regularise'],
    ['an owner once the drawer is closed', closed, { ...viewer, owner: true }, true, 'regularise'],
    ['not an operator once sealed', sealed, viewer, true, null],
    ['not in training', closed, { ...viewer, owner: true, training: true }, true, null],
  ] as const)('%s', ([, sale, who, sealedHasPayments, offer]) => {
    expect(correctionOfferOf(sale, who, sealedHasPayments)).toBe(offer);
  });
});
