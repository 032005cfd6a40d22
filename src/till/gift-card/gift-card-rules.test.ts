import { BLANK_TICKET } from '../ticket/ticket-state.ts';
import { describe, expect, test } from 'vitest';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { ticketBody } from '../payment/sale-request.ts';
import { priceTicketState, type RuleApplier } from '../ticket/ticket-lines.ts';
import { addGiftCard, giftCardEntryFault, giftCardLineFlag } from './gift-card-rules.ts';

const TODAY = '2026-01-31';
const noRules: RuleApplier = (lines) => lines.map((line) => ({ ...line, rulePrice: null, nudge: null }));

describe('the gift-card tile', () => {
  test.each([
    ['a card of nothing', 0, '2027-01-31', 'EUR', 'zero'],
    ['a card above the ceiling', 1_000_001, '2027-01-31', 'EUR', 'too_much'],
    ['a card at the ceiling', 1_000_000, '2027-01-31', 'EUR', null],
    ['a zloty card the euro ceiling would refuse', 4_000_000, '2027-01-31', 'PLN', null],
    ['an end day already past', 5000, '2026-01-30', 'EUR', 'past'],
    ['an end day of today', 5000, TODAY, 'EUR', null],
    ['an end day 60 months ahead', 5000, '2031-01-31', 'EUR', null],
    ['an end day beyond 60 months', 5000, '2031-02-01', 'EUR', 'too_far'],
    ['no amount and a past day: the amount first', 0, '2020-01-01', 'EUR', 'zero'],
  ] as const)('%s', (_case, amountCents, expiresOn, currency, fault) => {
    expect(giftCardEntryFault({ amountCents, expiresOn }, TODAY, currency)).toBe(fault);
  });

  test.each([
    ['a card still valid', { expiresOn: '2026-02-01' }, true, null],
    ['a card whose end day has passed', { expiresOn: '2026-01-30' }, true, 'expired'],
    ['any card where the shop sells none', { expiresOn: '2027-01-01' }, false, 'not_sold'],
  ] as const)('flags %s on the ticket', (_case, card, sellsGiftCards, flag) => {
    expect(giftCardLineFlag({ ...card, physicalCode: null, customerId: null }, { today: TODAY, sellsGiftCards })).toBe(flag);
  });
});

test('a card goes on its own line at its value and travels with its end day, the printed code, normalised, and the customer it is reserved to', () => {
  const article = sampleProduct({ id: 'gift', name: 'Carte cadeau', price_cents: null, vat_rate: 0, is_system: true, type: 'service' });
  let ticket = BLANK_TICKET;
  for (const [key, amountCents, physicalCode, customerId] of [['a', 5000, null, null], ['b', 2000, 'cc-abcd efgh-jkmn', 'c1']] as const) {
    const added = addGiftCard(ticket, article, { amountCents, expiresOn: '2027-01-31' }, { physicalCode, customerId, key });
    if (!added.ok) throw new Error(added.reason);
    ticket = added.ticket;
  }
  const body = ticketBody(ticket, priceTicketState(ticket, { currency: 'EUR', policy: { kind: 'none' }, applyRules: noRules }));
  expect(body.lines).toEqual([
    expect.objectContaining({ product_id: 'gift', quantity: 1, unit_ttc_cents: 5000, vat_rate: 0, stored_value: { expires_on: '2027-01-31', physical_code: null, customer_id: null } }),
    expect.objectContaining({ unit_ttc_cents: 2000, stored_value: { expires_on: '2027-01-31', physical_code: 'CC-ABCDEFGHJKMN', customer_id: 'c1' } }),
  ]);
  expect(body.lines.every((line) => !('manual_price' in line) && !('price_rule' in line))).toBe(true);
});
