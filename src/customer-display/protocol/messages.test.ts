import { describe, expect, it } from 'vitest';
import { isDisplayEnvelope, readDisplayEnvelope, type SelfEntryDraft } from './messages';

const draft: SelfEntryDraft = {
  firstName: 'Zoé',
  lastName: 'Martin',
  email: 'zoe@example.fr',
  phoneCountry: 'FR',
  phoneNational: '06 12 34 56 78',
  marketingOptIn: false,
  field: 'phone',
};

describe('readDisplayEnvelope', () => {
  it.for([
    ['hello', { v: 1, type: 'hello' }],
    ['presence', { v: 1, type: 'presence' }],
    ['bye', { v: 1, type: 'bye' }],
    ['receipt-active', { v: 1, type: 'receipt-active', doneId: 'sale-T-0042' }],
    ['receipt-choice', { v: 1, type: 'receipt-choice', doneId: 'sale-T-0042', mode: 'qr' }],
    ['receipt-email', { v: 1, type: 'receipt-email', doneId: 'sale-T-0042', email: 'a@b.fr', marketingOptIn: true }],
    ['self-entry-draft', { v: 1, type: 'self-entry-draft', entryId: 'self-entry-1', draft }],
    ['self-entry-submit', { v: 1, type: 'self-entry-submit', entryId: 'self-entry-1', draft }],
    ['self-entry-cancel', { v: 1, type: 'self-entry-cancel', entryId: 'self-entry-1' }],
    ['self-entry-active', { v: 1, type: 'self-entry-active', entryId: 'self-entry-1' }],
    ['signature-submit typed', { v: 1, type: 'signature-submit', requestId: 'signature-1', method: 'typed' }],
    [
      'signature-submit drawn',
      { v: 1, type: 'signature-submit', requestId: 'signature-1', method: 'drawn', signature: { aspect: 3, strokes: ['AACABE'] } },
    ],
    // An unreadable drawing still reaches the signature flow, which falls back to the till's pad.
    ['signature-submit drawn, unreadable', { v: 1, type: 'signature-submit', requestId: 'signature-1', method: 'drawn', signature: 'garbage' }],
    ['signature-cancel', { v: 1, type: 'signature-cancel', requestId: 'signature-1' }],
    ['signature-active', { v: 1, type: 'signature-active', requestId: 'signature-1' }],
  ] as const)('accepts %s as sent', ([, message]) => {
    expect(readDisplayEnvelope(structuredClone(message))).toEqual(message);
  });

  it('keeps only the known fields, so nothing else a display adds travels into the till', () => {
    const read = readDisplayEnvelope({
      v: 1,
      type: 'self-entry-submit',
      entryId: 'self-entry-1',
      draft: { ...draft, isAdmin: true },
      __proto__: { polluted: true },
      extra: 'x',
    });
    expect(read).toEqual({ v: 1, type: 'self-entry-submit', entryId: 'self-entry-1', draft });
    expect(Object.keys((read as { draft: object }).draft)).not.toContain('isAdmin');
    // A typed signature carries no drawing, whatever the display sent with it.
    expect(readDisplayEnvelope({ v: 1, type: 'signature-submit', requestId: 's', method: 'typed', signature: {} })).toEqual({
      v: 1,
      type: 'signature-submit',
      requestId: 's',
      method: 'typed',
    });
  });

  it.for([
    ['not an object', 'hello'],
    ['null', null],
    ['an array', [{ v: 1, type: 'hello' }]],
    ['no type', { v: 1 }],
    ['a type that is not text', { v: 1, type: 7 }],
    ['no v', { type: 'hello' }],
    ['v 2', { v: 2, type: 'hello' }],
    ['v as text', { v: '1', type: 'hello' }],
    ['an unknown type', { v: 1, type: 'reboot' }],
    ['the till’s own snapshot', { v: 1, type: 'snapshot', seq: 1, snapshot: {} }],
    ['a type inherited from objects', { v: 1, type: 'toString' }],
    ['receipt-active without doneId', { v: 1, type: 'receipt-active' }],
    ['receipt-choice of e-mail', { v: 1, type: 'receipt-choice', doneId: 'sale-1', mode: 'email' }],
    ['receipt-choice without mode', { v: 1, type: 'receipt-choice', doneId: 'sale-1' }],
    ['receipt-email with a numeric address', { v: 1, type: 'receipt-email', doneId: 'sale-1', email: 42, marketingOptIn: false }],
    ['receipt-email without opt-in', { v: 1, type: 'receipt-email', doneId: 'sale-1', email: 'a@b.fr' }],
    ['self-entry-draft without draft', { v: 1, type: 'self-entry-draft', entryId: 'e' }],
    ['a draft missing a name', { v: 1, type: 'self-entry-draft', entryId: 'e', draft: { ...draft, lastName: undefined } }],
    ['a draft typing an unknown field', { v: 1, type: 'self-entry-draft', entryId: 'e', draft: { ...draft, field: 'iban' } }],
    ['a draft with a lower-case country', { v: 1, type: 'self-entry-submit', entryId: 'e', draft: { ...draft, phoneCountry: 'fr' } }],
    ['a draft whose opt-in is text', { v: 1, type: 'self-entry-submit', entryId: 'e', draft: { ...draft, marketingOptIn: 'yes' } }],
    ['self-entry-cancel with a numeric id', { v: 1, type: 'self-entry-cancel', entryId: 3 }],
    ['signature-submit of an unknown method', { v: 1, type: 'signature-submit', requestId: 's', method: 'stamped' }],
    ['signature-submit drawn without the drawing', { v: 1, type: 'signature-submit', requestId: 's', method: 'drawn' }],
    ['signature-cancel without requestId', { v: 1, type: 'signature-cancel' }],
  ] as const)('refuses %s', ([, value]) => {
    expect(readDisplayEnvelope(value)).toBeNull();
  });
});

describe('isDisplayEnvelope', () => {
  it('takes any object with a text type, whatever its version, and nothing else', () => {
    expect([{ type: 'snapshot', v: 2 }, { type: '' }].every(isDisplayEnvelope)).toBe(true);
    expect([{}, [], { type: 1 }, 'snapshot', null, undefined].some(isDisplayEnvelope)).toBe(false);
  });
});
