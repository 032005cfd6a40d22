import { describe, expect, it } from 'vitest';
import { firstErrorCode } from '../schemas/fields.ts';
import { returnPrecheckRequestSchema, returnRequestSchema } from './returnRequest.ts';

const KEY = '0b8e6c1e-4d2a-4c3b-9f00-1a2b3c4d5e6f';
const article = { product_id: 'p-1', product_name: 'Casque', quantity: 1, unit_ttc_cents: 5000, vat_rate: 20 };
const plain = { idempotency_key: KEY, origin: { sale_entry_id: 'entry-1' }, refund: { lines: [{ sale_line_id: 'line-1', quantity: 1 }] }, settlement: 'credit_note' };
const exchange = { ...plain, replacement: { lines: [article], payments: [{ method: 'cash', amount_cents: 2000 }] } };
const codeOf = (body: object) => firstErrorCode(returnRequestSchema.safeParse(body));

describe('return request', () => {
  it.each<[string, object, string | null]>([
    ['a plain return as a credit note', plain, null],
    ['an exchange', exchange, null],
    ['a card return with its remainder, trade-in outcomes and a pack', { ...plain, refund: { packs: [{ sale_pack_id: 'pack-1', quantity: 1 }] }, settlement: 'card_back', remainder: 'cash_back', trade_in_outcomes: [{ trade_in_id: 't1', outcome: 'give_back' }, { trade_in_id: 't2', outcome: 'avoir' }] }, null],
    ['an app return with tender and reason', { ...plain, settlement: 'tender_manual', tender: { method: 'app_payment', payment_scheme: 'blik' }, reason: { code: 'customer_return' } }, null],
    ['no key', { ...plain, idempotency_key: undefined }, 'INVALID_RETURN_KEY'],
    ['a key that is not a UUID', { ...plain, idempotency_key: 'abc' }, 'INVALID_RETURN_KEY'],
    ['no origin entry', { ...plain, origin: {} }, 'INVALID_RETURN_ORIGIN'],
    ['nothing returned', { ...plain, refund: { lines: [], packs: [] } }, 'INVALID_REFUND_LINES'],
    ['no refund at all', { ...plain, refund: undefined }, 'INVALID_REFUND_LINES'],
    ['a zero quantity', { ...plain, refund: { lines: [{ sale_line_id: 'line-1', quantity: 0 }] } }, 'INVALID_REFUND_QUANTITY'],
    ['a pack twice', { ...plain, refund: { packs: [{ sale_pack_id: 'pack-1', quantity: 1 }, { sale_pack_id: 'pack-1', quantity: 1 }] } }, 'DUPLICATE_REFUND_PACK'],
    ['an unknown settlement', { ...plain, settlement: 'cheque' }, 'INVALID_RETURN_SETTLEMENT'],
    ['no settlement', { ...plain, settlement: undefined }, 'INVALID_RETURN_SETTLEMENT'],
    ['an unknown remainder', { ...plain, settlement: 'card_back', remainder: 'card_manual' }, 'INVALID_REFUND_REMAINDER'],
    ['an app return without tender', { ...plain, settlement: 'tender_manual', reason: { code: 'customer_return' } }, 'REFUND_TENDER_REQUIRED'],
    ['an external-terminal return without reason', { ...plain, settlement: 'card_manual' }, 'REFUND_REASON_REQUIRED'],
    ['"other" without its comment', { ...plain, reason: { code: 'other', note: ' ' } }, 'REFUND_REASON_NOTE_REQUIRED'],
    ['an object given two outcomes', { ...plain, trade_in_outcomes: [{ trade_in_id: 't1', outcome: 'avoir' }, { trade_in_id: 't1', outcome: 'money' }] }, 'RETURN_TRADE_IN_OUTCOMES_MISMATCH'],
    ['an unknown outcome', { ...plain, trade_in_outcomes: [{ trade_in_id: 't1', outcome: 'sell' }] }, 'RETURN_TRADE_IN_OUTCOMES_MISMATCH'],
    ['a replacement selling nothing', { ...plain, replacement: { lines: [], payments: [] } }, 'SALE_LINES_REQUIRED'],
    ['a replacement line of no quantity', { ...plain, replacement: { lines: [{ ...article, quantity: 0 }], payments: [] } }, 'INVALID_QUANTITY'],
  ])('%s: %s', (_name, body, expected) => {
    expect(codeOf(body)).toBe(expected);
  });

  it('drops what a replacement may not carry: its own key and trade-in', () => {
    const parsed = returnRequestSchema.parse({ ...exchange, replacement: { ...exchange.replacement, idempotency_key: 'other', trade_ins: [] } });
    expect(parsed.replacement).not.toHaveProperty('idempotency_key');
    expect(parsed.replacement).not.toHaveProperty('trade_ins');
  });
});

describe('return precheck request', () => {
  const { idempotency_key: _key, ...precheck } = exchange;
  it.each<[string, object, string | null]>([
    ['an exchange before payment', { ...precheck, replacement: { lines: [article] } }, null],
    ['a plain return', { ...precheck, replacement: null }, null],
    ['nothing returned', { ...precheck, refund: { lines: [] } }, 'INVALID_REFUND_LINES'],
    ['a replacement selling nothing', { ...precheck, replacement: { lines: [] } }, 'SALE_LINES_REQUIRED'],
  ])('%s: %s', (_name, body, expected) => {
    expect(firstErrorCode(returnPrecheckRequestSchema.safeParse(body))).toBe(expected);
  });
});
