import type { VatCheck } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { BLANK_TICKET, type CartLine, type TicketCustomerRecord, type TicketState } from '../ticket/ticket-state.ts';
import { checkRequestOf, startsCheckByItself, ticketExemption, vatWireFields, withCheckAnswer, withTreatment, type VatFacts } from './ticket-vat.ts';

const lineOf = (type: 'consumable' | 'service' | 'pack', name = type): CartLine => ({
  product: sampleProduct({ name, type }), variant: null, quantity: 1, unit_ttc_cents: 1200, priceOrigin: 'catalogue',
});
const radhaus: TicketCustomerRecord = { id: 'c-1', name: 'Radhaus GmbH', customer_type: 'company', vat_number: 'DE136695976', billing_country: 'DE' };
const check: VatCheck = { id: 'k-1', status: 'valid', consulted_at: '2026-06-10T11:00:00Z', country_code: 'DE', vat_number: '136695976' };
const facts: VatFacts = {
  shopTreatments: ['eu_b2b_goods', 'export', 'eu_reverse_charge_services', 'non_eu_b2b_services', 'diplomatic'],
  holdsRight: true, shopCountry: 'FR', checking: false, now: new Date('2026-06-10T12:00:00Z'),
};
const ticketOf = (overrides: Partial<TicketState> = {}): TicketState => ({
  ...BLANK_TICKET, cart: [lineOf('consumable')], customer: radhaus, vat: withTreatment('eu_b2b_goods'), ...overrides,
});

describe('ticketExemption', () => {
  it('gives the goods treatments for goods, and notes what a service line hides', () => {
    expect(ticketExemption(ticketOf(), facts).choices).toEqual({ treatments: ['eu_b2b_goods', 'diplomatic'], mixedLinesHid: false });
    const mixed = ticketExemption(ticketOf({ cart: [lineOf('consumable'), lineOf('service')] }), facts);
    expect(mixed.choices).toEqual({ treatments: ['diplomatic'], mixedLinesHid: true });
    expect(mixed).toMatchObject({ refusal: 'scope', blocks: true });
  });

  it('holds the payment while the number is unchecked, softly while its check runs', () => {
    expect(ticketExemption(ticketOf(), facts)).toMatchObject({ refusal: 'vies_required', blocks: true, checkOwed: true });
    expect(ticketExemption(ticketOf(), { ...facts, checking: true })).toMatchObject({ refusal: 'vies_pending', blocks: false });
    expect(ticketExemption(ticketOf({ vat: { ...withTreatment('eu_b2b_goods'), check } }), facts)).toMatchObject({ refusal: null, blocks: false });
  });

  it('takes a quote’s treatment for its conversion, locked, and a booking balance as standard', () => {
    const conversion = ticketOf({
      customer: { ...radhaus, billing_country: 'CH' },
      vat: withTreatment('diplomatic'),
      context: { kind: 'conversion', context: { quote_id: 'q', quote_number: 'D-1', quote_revision: 1, customer_id: 'c-1', lines: [], deposit_lines: [], balance_cents: 0, vat_treatment: 'export', origin: 'till' } },
    });
    expect(ticketExemption(conversion, { ...facts, holdsRight: false })).toMatchObject({ treatment: 'export', locked: true, refusal: null, choices: { treatments: [] } });
    expect(vatWireFields(conversion)).toEqual({});
    const balance = ticketOf({ context: { kind: 'balance', context: { orderId: 'o', productId: 'p', label: { productName: 'Location', variantLabel: null }, payCents: 100, expectedBalanceCents: 100, vatRate: 20, customerId: null } } });
    expect(ticketExemption(balance, facts)).toMatchObject({ treatment: 'standard', refusal: null });
  });

  it('offers nothing to a user without the right, and refuses the treatment already chosen', () => {
    expect(ticketExemption(ticketOf(), { ...facts, holdsRight: false })).toMatchObject({ refusal: 'not_offered', choices: { treatments: [] } });
  });
});

describe('the number check', () => {
  it('starts by itself once, when owed, none held or running and no error shown', () => {
    const ticket = ticketOf();
    const exemption = ticketExemption(ticket, facts);
    expect(startsCheckByItself(exemption, ticket, { checking: false, errorShown: false })).toBe(true);
    expect(startsCheckByItself(exemption, ticket, { checking: true, errorShown: false })).toBe(false);
    expect(startsCheckByItself(exemption, ticket, { checking: false, errorShown: true })).toBe(false);
    const exportTicket = ticketOf({ vat: withTreatment('export'), customer: { ...radhaus, billing_country: 'CH' } });
    expect(startsCheckByItself(ticketExemption(exportTicket, facts), exportTicket, { checking: false, errorShown: false })).toBe(false);
  });

  it('takes an answer for the ticket it was asked for, and ignores one that comes after a change', () => {
    const asked = ticketOf();
    const key = checkRequestOf(asked, 'FR')!.key;
    expect(checkRequestOf(asked, 'FR')).toMatchObject({ vat_number: 'DE136695976', country_code: 'DE' });
    expect(withCheckAnswer(asked, key, check, 'FR').check).toEqual(check);
    const otherCustomer = ticketOf({ customer: { ...radhaus, id: 'c-2' } });
    const otherNumber = ticketOf({ customer: { ...radhaus, vat_number: 'DE136695984' } });
    const otherTreatment = ticketOf({ vat: withTreatment('eu_reverse_charge_services') });
    for (const changed of [otherCustomer, otherNumber, otherTreatment]) expect(withCheckAnswer(changed, key, check, 'FR')).toBe(changed.vat);
  });

  it('sends the check, and the acceptance only for an unavailable answer', () => {
    expect(vatWireFields(ticketOf({ vat: { ...withTreatment('eu_b2b_goods'), check } }))).toEqual({ vat_treatment: 'eu_b2b_goods', vat_check_id: 'k-1' });
    const down = { ...check, status: 'unavailable' as const };
    expect(vatWireFields(ticketOf({ vat: { treatment: 'eu_b2b_goods', check: down, unverifiedAccepted: true } }))).toEqual({
      vat_treatment: 'eu_b2b_goods', vat_check_id: 'k-1', vat_unverified_accepted: true,
    });
    expect(vatWireFields(ticketOf({ vat: withTreatment('standard') }))).toEqual({});
  });
});
