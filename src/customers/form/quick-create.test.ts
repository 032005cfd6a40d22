import { describe, expect, it } from 'vitest';
import { quickCreateForm } from './quick-create.ts';

describe('a customer created from a search', () => {
  it.each([
    ['an address', 'julie@exemple.fr', 'individual', { email: 'julie@exemple.fr' }],
    ['digits only', '06 12 34 56 78', 'individual', { phone: '06 12 34 56 78' }],
    ['an international number', '+33 6 12 34 56 78', 'company', { phone: '+33 6 12 34 56 78' }],
    ['a company', 'Rhône Express 2', 'company', { company_name: 'Rhône Express 2' }],
    ['two words', ' Julie   Bernard ', 'individual', { first_name: 'Julie', last_name: 'Bernard' }],
    ['a compound last name', 'Jean de La Fontaine', 'individual', { first_name: 'Jean', last_name: 'de La Fontaine' }],
    ['one word', 'Julie', 'individual', { first_name: 'Julie', last_name: '' }],
  ] as const)('%s', (_, search, type, fields) => {
    const form = quickCreateForm(search, type);
    expect(form.customer_type).toBe(type);
    expect(form.fields).toMatchObject(fields);
    const filled = Object.entries(form.fields).filter(([, value]) => value !== '').map(([field]) => field);
    expect(filled.sort()).toEqual(Object.keys(fields).filter((field) => fields[field as keyof typeof fields] !== '').sort());
  });
});
