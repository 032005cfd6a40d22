import { describe, expect, test } from 'vitest';
import { keyFor, type CodeTable } from './code-table.ts';
import { refusalText } from './refusal-text.ts';
import { errorFromResponse } from './service-error.ts';
import { isShopLocked, sharedErrorKey } from './shared-errors.ts';
import * as shellTables from './shell-tables.ts';

describe('shared lookup', () => {
  test.for([
    ['ESTABLISHMENT_INACTIVE: shop locked by support', 'shop.locked_neutral'],
    ['SHOP_NOT_LIVE', 'caisse.error_shop_not_live'],
    ['SESSION_LOCK_BUSY', 'caisse.error_session_lock_busy'],
    ['PAYMENT_CORRECTION_LOCK_UNAVAILABLE: retry', 'journal.regularisation_error_lock'],
    ['SESSION_LOCK_UNAVAILABLE', 'journal.regularisation_error_lock'],
    ['HTTP 500', 'sale.error_generic'],
  ] as const)('%s -> %s', ([message, key]) => {
    expect(sharedErrorKey(new Error(message), 'sale.error_generic')).toBe(key);
  });

  test('a value that is not an error counts as an empty message', () => {
    expect(sharedErrorKey('ESTABLISHMENT_INACTIVE', 'x.default')).toBe('x.default');
    expect(isShopLocked({ message: 'ESTABLISHMENT_INACTIVE' })).toBe(false);
    expect(isShopLocked(new Error('403: ESTABLISHMENT_INACTIVE'))).toBe(true);
  });
});

describe('an area\'s refusal text', () => {
  const rows = [{ code: 'DOCUMENT_TOO_LARGE', key: 'area.too_large' }];
  test.for([
    ['DOCUMENT_TOO_LARGE: at most 10 MB', 'area.too_large'],
    ['SESSION_LOCK_BUSY', 'caisse.error_session_lock_busy'],
    // Never the service's own code or words, nor a status or a network failure.
    ['SALE_NOTE_TOO_LONG: 501 characters', 'area.failed'],
    ['HTTP 502', 'area.failed'],
    ['NETWORK', 'area.failed'],
    ['', 'area.failed'],
  ] as const)('%j -> %s', ([message, key]) => {
    expect(refusalText(rows, new Error(message), (shown) => shown, 'area.failed')).toBe(key);
  });
});

describe('table matching', () => {
  const table: CodeTable = {
    match: 'exact',
    defaultKey: 'd',
    rows: [
      { code: 'A_CODE', key: 'contains', match: 'contains' },
      { code: 'B_CODE', key: 'prefix', match: 'prefix' },
      { code: 'C_CODE', key: 'exact' },
    ],
  };
  test.for([
    ['x A_CODE y', 'contains'],
    [' B_CODE : detail', 'prefix'],
    ['B_CODE_MORE', 'd'],
    ['C_CODE', 'exact'],
    ['C_CODE: detail', 'd'],
    ['', 'd'],
  ] as const)('%j -> %s', ([message, key]) => {
    expect(keyFor(table, new Error(message))).toBe(key);
  });

  test('the keypad sees a shop lock anywhere in the message, its other codes exactly', () => {
    expect(keyFor(shellTables.operatorKeypadErrors, new Error('ESTABLISHMENT_INACTIVE: since 2026-12-01'))).toBe('operator.shop_locked');
    expect(keyFor(shellTables.operatorKeypadErrors, new Error('PIN_LOCKED_SHOP'))).toBe('operator.pin_locked_shop');
    expect(keyFor(shellTables.operatorKeypadErrors, new Error('HANDOVER_NOT_THIS_TILL'))).toBe('operator.pin_invalid');
  });

  test('sign-in: a status message falls to the default, a known code to its text', () => {
    expect(keyFor(shellTables.signInErrors, new Error('HTTP_500'))).toBe('auth.wrong_credentials');
    expect(keyFor(shellTables.signInErrors, new Error('LOGIN_RATE_LIMITED'))).toBe('auth.rate_limited');
    expect(keyFor(shellTables.registerErrors, new Error('TERMINAL_SOMETHING_NEW'))).toBe('register.error_generic');
  });
});

describe('errorFromResponse', () => {
  test.for([
    ['a string message', JSON.stringify({ message: 'SHOP_NOT_LIVE: first sale' }), 'blank', 'SHOP_NOT_LIVE: first sale'],
    ['a body without message', 'Bad gateway', 'blank', 'Bad gateway'],
    ['no body, area wording', '', 'blank', 'HTTP 502'],
    ['no body, session wording', '', 'underscore', 'HTTP_502'],
    ['a message that is not a string', JSON.stringify({ message: 42 }), 'blank', '{"message":42}'],
  ] as const)('%s', async ([, body, wording, expected]) => {
    const error = await errorFromResponse(new Response(body || null, { status: 502 }), wording);
    expect(error.message).toBe(expected);
  });
});
