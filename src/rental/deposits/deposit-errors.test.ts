import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { depositErrorKey, depositErrorTable } from './deposit-errors.ts';

const locales = join(import.meta.dirname, '..', '..', 'i18n', 'locales');

test.for([
  ['CAUTION_INVALID', 'caution.error_invalid'],
  ['CAUTION_CARD_AUTHENTICATION_REQUIRED', 'caution.error_card_authentication_required'],
  ['CAUTION_CAPTURE_REFUSED', 'caution.error_capture_interrupted'],
  ['ORDER_NOT_FOUND: order-9', 'caution.error_order_not_found'],
  ['PERMISSION_DENIED: can_capture_caution', 'caution.error_permission_denied'],
  ['IDEMPOTENCY_KEY_REUSED: the key was used for another request', 'caution.error_key_reused'],
  ['READER_CHOICE_REQUIRED', 'stripe.pay_error_reader_choice'],
  ['STRIPE_CARD_DECLINED', 'stripe.pay_error_declined'],
  ['CAUTION_INVALID_SOMETHING', 'caution.error_generic'],
  ['', 'caution.error_generic'],
])('%s shows %s', ([message, key]) => {
  expect(depositErrorKey(new Error(message))).toBe(key);
});

test('every text of the deposit table exists in all eight languages', () => {
  const keys = [depositErrorTable.defaultKey, ...depositErrorTable.rows.map((row) => row.key)];
  const missing = ['fr', 'en', 'it', 'es', 'de', 'nl', 'pl', 'pt'].flatMap((language) => {
    const texts = JSON.parse(readFileSync(join(locales, language, 'caution.json'), 'utf8')) as Record<string, unknown>;
    return keys.filter((key) => typeof texts[key.slice('caution.'.length)] !== 'string').map((key) => `${language}/${key}`);
  });
  expect(missing).toEqual([]);
});
