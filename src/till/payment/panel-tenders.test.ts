import { describe, expect, test } from 'vitest';
import { disabledTenderLines, panelTenders } from './panel-tenders.ts';

const plain = (method: string) => ({ method, payment_scheme: null });
const tiles = (...args: Parameters<typeof panelTenders>) => panelTenders(...args).map((option) => `${option.shortcut}:${option.tender}`);

describe('the payment panel’s tiles', () => {
  test.for([
    ['the built-in list while the shop’s loads', null, ['1:cash', '2:card', '3:terminal', '4:check', '5:transfer', '6:credit_note', '7:gift_card']],
    ['the shop’s order', [plain('transfer'), plain('cash'), plain('check')], ['1:transfer', '2:cash', '3:check']],
    ['without a tender the shop removed', [plain('cash'), plain('card')], ['1:cash', '2:card']],
    // A scheme tender and the methods the panel does not take yet are not drawn, and do not use a shortcut.
    ['without what the panel does not take', [plain('gift_card'), { method: 'app_payment', payment_scheme: 'wero' }, plain('meal_voucher'), plain('check')], ['1:gift_card', '2:check']],
  ] as const)('%s', ([, list, expected]) => {
    expect(tiles(list, { schemesAllowed: true, training: false })).toEqual(expected);
  });
});

describe('tender lines the shop no longer offers', () => {
  const lines = [{ method: 'cash' }, { method: 'check' }, { method: 'check' }, { method: 'local_currency', scheme: 'eusko' }] as const;
  test.for([
    ['none while the list loads', null, []],
    ['each refused tender once', new Set(['cash:']), ['check', 'local_currency']],
    ['none when all are offered', new Set(['cash:', 'check:', 'local_currency:eusko']), []],
  ] as const)('%s', ([, enabled, expected]) => {
    expect(disabledTenderLines(lines, enabled).map((line) => line.method)).toEqual(expected);
  });
});
