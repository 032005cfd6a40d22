import { countryProfileOf } from '@tarvo/caisse-core';
import { expect, test } from 'vitest';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { ticketMinimumAge } from './age-check.ts';
import { BLANK_TICKET, type CartLine, type ConversionLine, type TicketState } from './ticket-state.ts';

const line = (age_restriction: CartLine['product']['age_restriction']): CartLine => ({
  product: sampleProduct({ name: `p-${age_restriction}`, age_restriction }),
  variant: null,
  quantity: 1,
  unit_ttc_cents: 100,
  priceOrigin: 'catalogue',
});
const quoteLine = (age: ConversionLine['age_restriction']): ConversionLine => ({
  quote_line_id: 'ql',
  product_id: 'p',
  variant_id: null,
  label: 'Bière',
  quantity: 1,
  line_ttc_cents: 300,
  vat_rate: 20,
  age_restriction: age,
});
const converting = (lines: ConversionLine[]): TicketState => ({
  ...BLANK_TICKET,
  context: { kind: 'conversion', context: { quote_id: 'q', quote_number: 'DEV-1', quote_revision: 1, customer_id: null, lines, deposit_lines: [], balance_cents: 0, vat_treatment: 'standard', origin: 'quote' } },
});

const france = countryProfileOf('FR');

test.each<[string, TicketState, number | null]>([
  ['no restricted article', { ...BLANK_TICKET, cart: [line(null)] }, null],
  ['a restricted article in the cart', { ...BLANK_TICKET, cart: [line(null), line('alcohol')] }, france.ageRestriction.alcohol.minimumAge],
  ['the highest of several', { ...BLANK_TICKET, cart: [line('alcohol'), line('adult')] }, Math.max(france.ageRestriction.alcohol.minimumAge, france.ageRestriction.adult.minimumAge)],
  ['a restricted line of a quote being converted', converting([quoteLine('tobacco')]), france.ageRestriction.tobacco.minimumAge],
])('%s', (_, ticket, age) => {
  expect(ticketMinimumAge(ticket, france)).toBe(age);
});
