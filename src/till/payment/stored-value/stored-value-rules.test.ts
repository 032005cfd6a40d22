import { describe, expect, test } from 'vitest';
import type { PaymentLine } from '../payment-lines.ts';
import { amountRefusal, instrumentRefusal, usableCents, type StoredValueRecord, type TicketForStoredValue } from './stored-value-rules.ts';

const CODE = 'CC-ABCDEFGHJKLM';
const card = (fields: Partial<StoredValueRecord> = {}): StoredValueRecord => ({
  id: 'sv1',
  kind: 'gift_card',
  code_last4: 'JKLM',
  status: 'active',
  balance_cents: 5000,
  expires_at: '2027-06-01',
  expired: false,
  customer_id: null,
  restricted_to_customer: false,
  ...fields,
});
const spend = (amountCents: number, code = CODE): PaymentLine => ({ id: `l${amountCents}`, method: 'gift_card', amountCents, instrumentCode: code });
const ticket = (fields: Partial<TicketForStoredValue> = {}): TicketForStoredValue => ({ tender: 'gift_card', lines: [], sellsGiftCard: false, customerId: null, ...fields });

describe('instrumentRefusal', () => {
  test.for([
    // Each row would also fail every later check: the first one in order is the one given.
    ['kind_mismatch', card({ kind: 'credit_note', status: 'inactive' }), ticket({ sellsGiftCard: true })],
    ['inactive', card({ status: 'inactive', balance_cents: 0 }), ticket()],
    ['cancelled', card({ status: 'cancelled', expired: true }), ticket()],
    ['cancelled', card({ status: 'refunded' }), ticket()],
    ['expired', card({ status: 'expired', expired: true, balance_cents: 0 }), ticket()],
    ['exhausted', card({ status: 'consumed', balance_cents: 0 }), ticket({ sellsGiftCard: true })],
    ['already_claimed', card({ balance_cents: 3000 }), ticket({ lines: [spend(3000, 'cc-abcd-efgh-jklm')], sellsGiftCard: true })],
    ['gift_on_gift', card({ restricted_to_customer: true, customer_id: 'c1' }), ticket({ sellsGiftCard: true })],
    ['no_customer', card({ restricted_to_customer: true, customer_id: 'c1' }), ticket()],
    ['other_customer', card({ restricted_to_customer: true, customer_id: 'c1' }), ticket({ customerId: 'c2' })],
    [null, card({ restricted_to_customer: true, customer_id: 'c1' }), ticket({ customerId: 'c1' })],
    [null, card({ status: 'expiring' }), ticket({ lines: [spend(4000)] })],
  ] as const)('%s', ([expected, record, context]) => expect(instrumentRefusal(record, CODE, context)).toBe(expected));

  test('a ticket selling a gift card refuses credit notes as well as gift cards', () => {
    expect(instrumentRefusal(card({ kind: 'credit_note' }), 'AV-ABCDEFGHJKLM', ticket({ tender: 'credit_note', sellsGiftCard: true }))).toBe('gift_on_gift');
    expect(instrumentRefusal(card(), CODE, ticket({ sellsGiftCard: true }))).toBe('gift_on_gift');
  });
});

describe('the amount taken from a card', () => {
  test('a second line on the same card is prefilled with what the first left, and never passes the balance', () => {
    const first = [spend(3500)];
    expect(usableCents(card(), CODE, [], 8000)).toBe(5000);
    expect(usableCents(card(), CODE, first, 4500)).toBe(1500);
    expect(amountRefusal(1500, card(), CODE, first, 4500)).toBeNull();
    expect(amountRefusal(1501, card(), CODE, first, 4500)).toBe('over_balance');
  });

  test('the prefill stops at what remains due', () => expect(usableCents(card(), CODE, [], 1200)).toBe(1200));

  test.for([
    [0, 'zero'],
    [-100, 'zero'],
    [5001, 'over_balance'],
    [2001, 'over_due'],
    [2000, null],
  ] as const)('%i is %s', ([amount, expected]) => expect(amountRefusal(amount, card(), CODE, [], 2000)).toBe(expected));
});
