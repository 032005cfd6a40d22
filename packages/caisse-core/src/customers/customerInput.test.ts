import { describe, expect, it } from 'vitest';
import { firstErrorCode } from '../schemas/fields.ts';
import { customerCreateInput, customerUpdateInput } from './customerInput.ts';

const tags = (count: number) => Array.from({ length: count }, (_, index) => `tag-${index}`);

describe('customer request', () => {
  it.each([
    ['21 tags', { tags: tags(21) }, 'INVALID_CUSTOMER'],
    ['a 41-character tag', { tags: ['x'.repeat(41)] }, 'INVALID_CUSTOMER'],
    ['a blank tag', { tags: ['  '] }, 'INVALID_CUSTOMER'],
    ['latitude 91', { billing_address: { latitude: 91 } }, 'INVALID_CUSTOMER'],
    ['longitude -181', { delivery_address: { longitude: -181 } }, 'INVALID_CUSTOMER'],
    ['a three-letter country code', { billing_address: { country_code: 'FRA' } }, 'INVALID_COUNTRY_CODE'],
    ['a 257-character geo reference', { billing_address: { geo_ref: 'g'.repeat(257) } }, 'INVALID_CUSTOMER'],
    ['an unknown locale', { locale: 'sv' }, 'INVALID_LOCALE'],
    ['a malformed e-mail', { email: 'julie@' }, 'INVALID_CUSTOMER'],
    ['a built full name', { full_name: 'Julie Bernard' }, 'INVALID_CUSTOMER'],
    ['the retired opt-in', { marketing_opt_in: true }, 'INVALID_CUSTOMER'],
    ['a blank first name on create', { first_name: '  ' }, 'INVALID_CUSTOMER'],
    ['a note over 5000 characters', { note: 'n'.repeat(5001) }, 'INVALID_CUSTOMER'],
    ['an impossible birth date', { birth_date: '2001-02-30' }, 'INVALID_CUSTOMER'],
    ['an unknown address part', { billing_address: { street: '1 rue' } }, 'INVALID_CUSTOMER'],
  ])('refuses %s', (_, body, code) => {
    expect(firstErrorCode(customerCreateInput.safeParse(body))).toBe(code);
  });

  it('accepts the limits: 20 tags of 40 characters, the poles and the date line', () => {
    const body = { tags: [...tags(19), 't'.repeat(40)], billing_address: { latitude: -90, longitude: 180 }, delivery_address: { latitude: 90, longitude: -180 } };
    expect(customerCreateInput.safeParse(body).success).toBe(true);
  });

  it('trims address parts, stores an empty one as null and upper-cases the country code', () => {
    const parsed = customerCreateInput.parse({ billing_address: { address_line1: ' 3 rue Neuve ', city: '  ', country_code: ' de ' }, tags: [' vélo '] });
    expect(parsed.billing_address).toEqual({ address_line1: '3 rue Neuve', city: null, country_code: 'DE' });
    expect(parsed.tags).toEqual(['vélo']);
  });

  it('lets the update clear with empty strings what the create requires filled', () => {
    const clearing = { first_name: '', company_name: '', vat_number: '', phone: '', email: '', birth_date: '', registration_number: '', locale: null };
    expect(customerUpdateInput.safeParse(clearing).success).toBe(true);
    expect(firstErrorCode(customerCreateInput.safeParse({ phone: '' }))).toBe('INVALID_CUSTOMER');
    expect(firstErrorCode(customerCreateInput.safeParse({ birth_date: '' }))).toBe('INVALID_CUSTOMER');
  });
});
