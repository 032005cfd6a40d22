import { describe, expect, it } from 'vitest';
import { firstErrorCode } from '../schemas/fields.ts';
import { saleCancellationReason } from './refundReasons.ts';
import { journalRefundRequestSchema } from './refundRequest.ts';

const KEY = '0b8e6c1e-4d2a-4c3b-9f00-1a2b3c4d5e6f';
const cash = { mode: 'cash_back', lines: [{ sale_line_id: 'line-1', quantity: 1 }] };
const codeOf = (body: object) => firstErrorCode(journalRefundRequestSchema.safeParse(body));

describe('journal refund request', () => {
  it.each<[string, object, string | null]>([
    ['a cash refund of one line', cash, null],
    ['a cash refund carrying its key', { ...cash, idempotency_key: KEY }, null],
    ['a credit note of one pack', { mode: 'credit_note', packs: [{ sale_pack_id: 'pack-1', quantity: 2 }], idempotency_key: KEY }, null],
    ['a card refund with its key and remainder', { ...cash, mode: 'card_back', idempotency_key: KEY, remainder_mode: 'credit_note' }, null],
    ['an external-terminal refund with its reason', { ...cash, mode: 'card_manual', reason: { code: 'duplicate_ticket' } }, null],
    ['an app refund with its tender and reason', { ...cash, mode: 'tender_manual', tender: { method: 'app_payment', payment_scheme: 'twint' }, reason: { code: 'other', note: '  remboursé par erreur ' } }, null],
    ['an unknown mode', { ...cash, mode: 'cheque_back' }, 'INVALID_REFUND_MODE'],
    ['a line without an id', { ...cash, lines: [{ sale_line_id: '', quantity: 1 }] }, 'INVALID_REFUND_LINE'],
    ['a line that is not an object', { ...cash, lines: ['line-1'] }, 'INVALID_REFUND_LINE'],
    ['a line named twice', { ...cash, lines: [{ sale_line_id: 'line-1', quantity: 1 }, { sale_line_id: 'line-1', quantity: 2 }] }, 'INVALID_REFUND_LINE'],
    ['a zero quantity', { ...cash, lines: [{ sale_line_id: 'line-1', quantity: 0 }] }, 'INVALID_REFUND_QUANTITY'],
    ['a fractional pack quantity', { ...cash, packs: [{ sale_pack_id: 'pack-1', quantity: 1.5 }] }, 'INVALID_REFUND_QUANTITY'],
    ['a pack named twice', { ...cash, packs: [{ sale_pack_id: 'pack-1', quantity: 1 }, { sale_pack_id: 'pack-1', quantity: 1 }] }, 'DUPLICATE_REFUND_PACK'],
    ['nothing chosen', { mode: 'cash_back', lines: [], packs: [] }, 'INVALID_REFUND_LINES'],
    ['no selection at all', { mode: 'cash_back' }, 'INVALID_REFUND_LINES'],
    ['an unknown remainder mode', { ...cash, mode: 'card_back', idempotency_key: KEY, remainder_mode: 'card_back' }, 'INVALID_REFUND_REMAINDER'],
    ['a card refund without a key', { ...cash, mode: 'card_back' }, 'CARD_REFUND_KEY_REQUIRED'],
    ['a key that is not a UUID', { ...cash, idempotency_key: 'retry-1' }, 'INVALID_REFUND_KEY'],
    ['a tender of another method', { ...cash, mode: 'tender_manual', tender: { method: 'card', payment_scheme: 'twint' }, reason: { code: 'entry_error' } }, 'INVALID_REFUND_TENDER'],
    ['a tender of an unknown scheme', { ...cash, mode: 'tender_manual', tender: { method: 'app_payment', payment_scheme: 'eusko' }, reason: { code: 'entry_error' } }, 'INVALID_REFUND_TENDER'],
    ['an app refund without its tender', { ...cash, mode: 'tender_manual', reason: { code: 'entry_error' } }, 'REFUND_TENDER_REQUIRED'],
    ['an unknown reason', { ...cash, reason: { code: 'changed_mind' } }, 'INVALID_REFUND_REASON'],
    ['a comment beyond 200 characters once trimmed', { ...cash, reason: { code: 'other', note: `${'x'.repeat(201)}` } }, 'INVALID_REFUND_REASON'],
    ['an external-terminal refund without a reason', { ...cash, mode: 'card_manual' }, 'REFUND_REASON_REQUIRED'],
    ['an app refund without a reason', { ...cash, mode: 'tender_manual', tender: { method: 'app_payment', payment_scheme: 'wero' } }, 'REFUND_REASON_REQUIRED'],
    ['"other" without a comment', { ...cash, reason: { code: 'other' } }, 'REFUND_REASON_NOTE_REQUIRED'],
    ['"other" with a blank comment', { ...cash, reason: { code: 'other', note: '   ' } }, 'REFUND_REASON_NOTE_REQUIRED'],
  ])('%s: %s', (_name, body, expected) => {
    expect(codeOf(body)).toBe(expected);
  });

  it('trims the comment and keeps 200 characters', () => {
    const parsed = journalRefundRequestSchema.parse({ ...cash, reason: { code: 'other', note: ` ${'é'.repeat(200)} ` } });
    expect(parsed.reason?.note).toBe('é'.repeat(200));
    expect(parsed.packs).toEqual([]);
  });
});

describe('cancelled sale', () => {
  it.each<[string, { amount_cents: number; reason_code: string | null }[], string | null]>([
    ['one full refund as a duplicate', [{ amount_cents: -5000, reason_code: 'duplicate_ticket' }], 'duplicate_ticket'],
    ['refunds covering it, the latest an entry error', [{ amount_cents: -2000, reason_code: 'customer_return' }, { amount_cents: -3000, reason_code: 'entry_error' }], 'entry_error'],
    ['the latest is a customer return', [{ amount_cents: -2000, reason_code: 'duplicate_ticket' }, { amount_cents: -3000, reason_code: 'customer_return' }], null],
    ['a partial refund as a duplicate', [{ amount_cents: -4999, reason_code: 'duplicate_ticket' }], null],
    ['no reason', [{ amount_cents: -5000, reason_code: null }], null],
    ['no refund', [], null],
  ])('%s', (_name, refunds, expected) => {
    expect(saleCancellationReason(5000, refunds)).toBe(expected);
  });
});
