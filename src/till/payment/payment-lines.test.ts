import { describe, expect, test } from 'vitest';
import { addTender, panelFigures, pressKey, reduceLastLine, trimCashTo, typeAmount, wirePayments, type PaymentLine, type Split } from './payment-lines.ts';

const cash = (id: string, amountCents: number, receivedCents = amountCents): PaymentLine => ({ id, method: 'cash', amountCents, receivedCents });
const card = (id: string, amountCents: number): PaymentLine => ({ id, method: 'card', amountCents });

describe('wire payments', () => {
  test('CHF cash of 10,00 and 2,33 for 12,33 goes out as 10,00, 2,35 and a rounding of -0,02', () => {
    expect(wirePayments([cash('a', 1000), cash('b', 233)], 'CHF')).toEqual([
      { method: 'cash', amount_cents: 1000 },
      { method: 'cash', amount_cents: 235 },
      { method: 'cash_rounding', amount_cents: -2 },
    ]);
  });

  test.each([
    ['rounding down keeps the sum', 'CHF', [cash('a', 1002)], [{ method: 'cash', amount_cents: 1000 }, { method: 'cash_rounding', amount_cents: 2 }]],
    ['cash already on the step', 'CHF', [cash('a', 1005), card('b', 3)], [{ method: 'cash', amount_cents: 1005 }, { method: 'card', amount_cents: 3 }]],
    ['no cash, no rounding', 'CHF', [card('a', 1233)], [{ method: 'card', amount_cents: 1233 }]],
    ['a currency paid to the cent', 'EUR', [cash('a', 1233)], [{ method: 'cash', amount_cents: 1233 }]],
    ['the received amount travels when above the amount', 'EUR', [cash('a', 1233, 2000)], [{ method: 'cash', amount_cents: 1233, received_cents: 2000 }]],
    ['the rounding comes off the last cash line, after a card', 'CAD', [cash('a', 501), card('b', 100), cash('c', 201)], [
      { method: 'cash', amount_cents: 501 }, { method: 'card', amount_cents: 100 }, { method: 'cash', amount_cents: 199 }, { method: 'cash_rounding', amount_cents: 2 },
    ]],
  ] as const)('%s', (_case, currency, lines, expected) => {
    const payments = wirePayments(lines, currency);
    expect(payments).toEqual(expected);
    const sum = (values: readonly { amount_cents?: number; amountCents?: number }[]) => values.reduce((total, value) => total + (value.amount_cents ?? value.amountCents ?? 0), 0);
    expect(sum(payments)).toBe(sum(lines));
  });
});

describe('adding tenders', () => {
  test('an equal split of 100,00 in 3 adds 33,34, then 33,33 and 33,33, then disarms', () => {
    let lines: readonly PaymentLine[] = [];
    let split: Split | null = { parts: 3, taken: 0 };
    const amounts: number[] = [];
    for (const [index, tender] of (['cash', 'card', 'card'] as const).entries()) {
      const result = addTender(lines, 10000, split, tender, String(index));
      if (!result.ok) throw new Error(result.hint);
      ({ lines, split } = result);
      amounts.push(lines.at(-1)!.amountCents);
    }
    expect(amounts).toEqual([3334, 3333, 3333]);
    expect(split).toBeNull();
    expect(panelFigures(lines, 10000).remainingCents).toBe(0);
  });

  test.each([
    ['nothing due', [card('a', 1000)], { ok: false, hint: 'nothing_due' }],
    ['overpaid', [card('a', 1200)], { ok: false, hint: 'overpaid', overpaidCents: 200 }],
  ])('adds nothing when %s', (_case, lines, expected) => {
    expect(addTender(lines, 1000, null, 'cash', 'b')).toEqual(expected);
  });

  test('cash takes what remains and is handed over as much', () => {
    const result = addTender([card('a', 400)], 1000, null, 'cash', 'b');
    expect(result.ok && result.lines[1]).toEqual({ id: 'b', method: 'cash', amountCents: 600, receivedCents: 600 });
  });
});

describe('editing lines', () => {
  test('typing handed-over cash keeps the applied amount within what the other lines leave, and gives change', () => {
    const lines = typeAmount([card('a', 400), cash('b', 600)], 1000, 'b', 2000);
    expect(lines[1]).toEqual({ id: 'b', method: 'cash', amountCents: 600, receivedCents: 2000 });
    expect(panelFigures(lines, 1000)).toMatchObject({ remainingCents: 0, overpaidCents: 0, changeCents: 1400, cashTakenCents: 600, cashHandedCents: 2000 });
    expect(typeAmount(lines, 1000, 'a', 1500)[0]!.amountCents).toBe(1500);
    expect(typeAmount(lines, 1000, 'a', -5)[0]!.amountCents).toBe(0);
  });

  test('an overpaid ticket gives the surplus back on its last line, which goes when nothing is left', () => {
    expect(reduceLastLine([card('a', 800), card('b', 500)], 1000)).toEqual([card('a', 800), card('b', 200)]);
    expect(reduceLastLine([card('a', 1000), card('b', 300)], 1000)).toEqual([card('a', 1000)]);
  });

  test('the cash ceiling trims cash lines from the last one back', () => {
    expect(trimCashTo([cash('a', 80000), card('b', 10000), cash('c', 30000)], 100000)).toEqual([cash('a', 80000), card('b', 10000), cash('c', 20000)]);
    expect(trimCashTo([cash('a', 80000), cash('c', 30000)], 50000)).toEqual([cash('a', 50000)]);
  });

  test.each([
    [0, '5', true, 5],
    [123, '4', false, 1234],
    [123, '4', true, 4],
    [1234, 'back', false, 123],
    [1234, 'clear', false, 0],
    [99999999, '9', false, 99999999],
    [9999999, '9', false, 99999999],
  ] as const)('the keypad: %i then %s (fresh %s) gives %i', (value, key, fresh, expected) => {
    expect(pressKey(value, key, fresh)).toBe(expected);
  });
});
