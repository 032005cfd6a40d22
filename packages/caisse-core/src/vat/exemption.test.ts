import { describe, expect, it } from 'vitest';
import {
  exemptionChoices,
  exemptionRefusal,
  exportProofDeadline,
  lineScopeOf,
  vatRefusalCode,
  vatRefusalOfCode,
  VAT_REFUSAL_REASONS,
  type ExemptionState,
  type VatCheck,
} from './exemption.ts';
import { splitVatNumber, vatNumberPassesCheck } from './vatNumber.ts';
import { EXEMPT_TREATMENTS } from './vocabulary.ts';

const now = new Date('2026-06-10T12:00:00Z');
const hoursAgo = (hours: number) => new Date(now.getTime() - hours * 3_600_000).toISOString();
const germanCompany = { type: 'company', billingCountryCode: 'DE', vatNumber: 'DE 136 695 976' };
const check = (overrides: Partial<VatCheck> = {}): VatCheck => ({
  id: 'check-1', status: 'valid', consulted_at: hoursAgo(1), country_code: 'DE', vat_number: '136695976', ...overrides,
});
const state = (overrides: Partial<ExemptionState> = {}): ExemptionState => ({
  treatment: 'eu_b2b_goods', shopOffers: true, holdsRight: true, locked: false, scopes: ['goods'], customer: germanCompany,
  shopCountry: 'FR', owesEvidence: true, check: check(), checking: false, unverifiedAccepted: false, now, ...overrides,
});

describe('lineScopeOf', () => {
  it.each([
    ['consumable', 'goods'], ['system_free_sale', 'goods'], ['service', 'services'], ['rental', 'rental'], [null, 'rental'],
  ] as const)('reads %s as %s', (type, scope) => expect(lineScopeOf(type)).toBe(scope));
});

describe('exemptionChoices', () => {
  it('leaves out what clashes with mixed lines and says so', () => {
    expect(exemptionChoices(EXEMPT_TREATMENTS, ['goods', 'services'], germanCompany)).toEqual({ treatments: ['diplomatic'], mixedLinesHid: true });
  });

  it('offers nothing with a rental line or no line', () => {
    expect(exemptionChoices(EXEMPT_TREATMENTS, ['goods', 'rental'], germanCompany).treatments).toEqual([]);
    expect(exemptionChoices(EXEMPT_TREATMENTS, [], germanCompany).treatments).toEqual([]);
  });

  it('keeps to what the shop offers and the customer fits, without a note when nothing was hidden for the mix', () => {
    expect(exemptionChoices(['eu_b2b_goods', 'export'], ['goods'], germanCompany)).toEqual({ treatments: ['eu_b2b_goods'], mixedLinesHid: false });
  });
});

describe('exemptionRefusal', () => {
  it.each([
    ['a standard ticket', { treatment: 'standard', shopOffers: false, customer: null }, null],
    ['a verified sale', {}, null],
    ['a shop that may not', { shopOffers: false, scopes: ['rental'], customer: null }, 'not_offered'],
    ['a user without the right', { holdsRight: false }, 'not_offered'],
    ['a locked quote treatment without the right', { holdsRight: false, locked: true }, null],
    ['a rental line', { scopes: ['goods', 'rental'], customer: null }, 'scope'],
    ['goods with a service', { scopes: ['goods', 'services'] }, 'scope'],
    ['services under the goods treatment', { treatment: 'eu_reverse_charge_services', scopes: ['goods', 'services'] }, 'scope'],
    ['a service for a private customer', { treatment: 'diplomatic', scopes: ['services'], customer: { type: 'individual', billingCountryCode: 'CH' } }, 'scope'],
    ['no customer', { customer: null, check: null }, 'no_customer'],
    ['a customer at home', { customer: { ...germanCompany, billingCountryCode: 'FR' } }, 'customer_unfit'],
    ['no check yet', { check: null }, 'vies_required'],
    ['a check running', { check: null, checking: true }, 'vies_pending'],
    ['a number changed after its check', { customer: { ...germanCompany, vatNumber: 'DE136695984' }, check: check({ status: 'invalid' }) }, 'vies_number'],
    ['an invalid number', { check: check({ status: 'invalid', consulted_at: hoursAgo(30) }) }, 'vies_invalid'],
    ['a check 25 h old', { check: check({ consulted_at: hoursAgo(25) }) }, 'vies_stale'],
    ['a check 23 h old', { check: check({ consulted_at: hoursAgo(23) }) }, null],
    ['an unavailable service', { check: check({ status: 'unavailable' }) }, 'vies_unverified'],
    ['an unavailable service, accepted', { check: check({ status: 'unavailable' }), unverifiedAccepted: true }, null],
    ['a deposit, which owes no evidence', { check: null, owesEvidence: false }, null],
    ['an export, which needs no check', { treatment: 'export', customer: { type: 'individual', billingCountryCode: 'CH' }, check: null }, null],
  ] as const)('%s', (_, overrides, expected) => {
    expect(exemptionRefusal(state(overrides as Partial<ExemptionState>))).toBe(expected);
  });

  it('reads a number without its prefix under the billing country', () => {
    expect(exemptionRefusal(state({ customer: { ...germanCompany, vatNumber: '136695976' } }))).toBeNull();
  });
});

describe('vatRefusalOfCode', () => {
  it.each([
    ['VAT_TREATMENT_NOT_OFFERED', 'not_offered'],
    ['VAT_EXEMPT_SCOPE: rental', 'scope'],
    ['VAT_EXEMPT_RIGHT_MISSING', 'right_missing'],
    ['QUOTE_TREATMENT_LOCKED', 'quote_locked'],
    ['VAT_VIES_REQUIRED: unverified', 'vies_unverified'],
    ['VAT_VIES_REQUIRED', 'vies_required'],
    ['VAT_CHECK_MISMATCH: invalid', 'vies_invalid'],
    ['VAT_CHECK_MISMATCH: stale', 'vies_stale'],
    ['VAT_CHECK_MISMATCH: number', 'vies_number'],
    ['INSUFFICIENT_STOCK', null],
  ] as const)('%s reads %s', (code, reason) => expect(vatRefusalOfCode(code)).toBe(reason));

  it('reads back every reason the service refuses with, a pending check as a required one', () => {
    const readBack = VAT_REFUSAL_REASONS.map((reason) => {
      const { code, detail } = vatRefusalCode(reason);
      return vatRefusalOfCode(detail ? `${code}: ${detail}` : code);
    });
    expect(readBack).toEqual(VAT_REFUSAL_REASONS.map((reason) => (reason === 'vies_pending' ? 'vies_required' : reason)));
  });
});

describe('exportProofDeadline', () => {
  it.each([
    ['a delivery in November, across the year end', '2026-11-15T10:00:00Z', '2027-02-28T22:59:59.999Z'],
    ['a delivery on the last evening of a month, already the next one in Paris', '2026-05-31T22:30:00Z', '2026-09-30T21:59:59.999Z'],
    ['a delivery before a leap February', '2027-11-02T09:00:00Z', '2028-02-29T22:59:59.999Z'],
  ])('%s', (_, delivered, deadline) => {
    expect(exportProofDeadline(new Date(delivered), 'Europe/Paris').toISOString()).toBe(deadline);
  });
});

describe('vatNumberPassesCheck', () => {
  it.each([
    ['FR11123456782', 'FR', true], ['FR12123456782', 'FR', false], ['136695976', 'DE', true], ['DE136695977', 'FR', false],
    ['CHE-116.281.710 MWST', 'CH', true], ['EL123456789', 'GR', true], ['SE1', 'SE', false],
  ] as const)('%s (under %s) passes: %s', (text, country, expected) => {
    expect(vatNumberPassesCheck(splitVatNumber(text, country) ?? { country, number: '' })).toBe(expected);
  });
});
