import { describe, expect, test } from 'vitest';
import { panelTenders } from './panel-tenders.ts';

const plain = (method: string) => ({ method, payment_scheme: null });
const tiles = (...args: Parameters<typeof panelTenders>) => panelTenders(...args).map((option) => `${option.shortcut}:${option.tender}`);

describe('the payment panel’s tiles', () => {
  test.for([
    ['the built-in list while the shop’s loads', null, ['1:cash', '2:card', '3:check', '4:transfer']],
    ['the shop’s order', [plain('transfer'), plain('cash'), plain('check')], ['1:transfer', '2:cash', '3:check']],
    ['without a tender the shop removed', [plain('cash'), plain('card')], ['1:cash', '2:card']],
    // A scheme tender and the methods the panel does not take yet are not drawn, and do not use a shortcut.
    ['without what the panel does not take', [plain('gift_card'), { method: 'app_payment', payment_scheme: 'wero' }, plain('meal_voucher'), plain('check')], ['1:check']],
  ] as const)('%s', ([, list, expected]) => {
    expect(tiles(list, { schemesAllowed: true, training: false })).toEqual(expected);
  });
});
