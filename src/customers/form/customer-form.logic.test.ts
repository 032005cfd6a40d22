import { customerUpdateInput } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import type { CustomerRecord } from '../customer-record.ts';
import { blankForm, consentAfterToggle, createBody, formOf, isDirty, saveBlockers, updateBody, type CustomerForm } from './customer-form.logic.ts';

const julie: CustomerRecord = {
  id: 'c-1',
  customer_type: 'individual',
  first_name: 'Julie',
  last_name: 'Bernard',
  birth_date: '1990-04-02',
  email: 'julie@exemple.fr',
  phone: '06 11 22 33 44',
  phone_landline: '',
  locale: 'fr',
  note: 'Préfère être appelée le matin',
  billing_address: { address_line1: '12 rue Mercière', city: 'Lyon', postal_code: '69002', country_code: 'FR', country: null, address_line2: null, region: null },
  delivery_address: null,
  email_consent: true,
  sms_consent: null,
  tags: ['vélo'],
};

const edit = (form: CustomerForm, fields: Partial<CustomerForm['fields']>, rest: Partial<CustomerForm> = {}): CustomerForm => ({ ...form, ...rest, fields: { ...form.fields, ...fields } });

describe('the customer form', () => {
  it('loads only the fields of the record’s type, and an untyped record with a company name as a company', () => {
    const loaded = formOf({ ...julie, company_name: 'Restes', vat_number: 'FR40812345678' });
    expect(loaded.fields).toMatchObject({ first_name: 'Julie', birth_date: '1990-04-02', company_name: '', vat_number: '', phone_landline: '' });
    expect(formOf({ id: 'c-2', company_name: 'Rhône Express' }).customer_type).toBe('company');
  });

  it.each([
    ['a blank individual', blankForm(), ['required:first_name', 'required:last_name']],
    ['no type', { ...blankForm(), customer_type: null }, ['no_type']],
    ['a company without its name', edit(blankForm(), { first_name: 'Nadia', last_name: 'Roux' }, { customer_type: 'company' }), ['required:company_name']],
    ['a named person with a bad address', edit(blankForm(), { first_name: 'Jo', last_name: 'Lu', email: 'jo@' }), ['email']],
    ['a named person', edit(blankForm(), { first_name: 'Jo', last_name: 'Lu', email: ' jo@lu.fr ' }), []],
  ])('blocks the save of %s', (_, form, blockers) => {
    expect(saveBlockers(form, false)).toEqual(blockers);
  });

  it('creates with the type, the filled fields trimmed, the filled addresses, the answered consents and the tags', () => {
    const form = edit(blankForm(), { first_name: ' Jo ', last_name: 'Lu', phone: '  ' }, { billing_address: { ...blankForm().billing_address, city: ' Lyon ' }, sms_consent: false, tags: ['pro'] });
    expect(createBody(form)).toEqual({ customer_type: 'individual', first_name: 'Jo', last_name: 'Lu', billing_address: { city: 'Lyon' }, sms_consent: false, tags: ['pro'] });
  });

  it('switching an individual to a company keeps the names, clears the birth date and anything else of the other type', () => {
    const loaded = formOf(julie);
    const body = updateBody(edit(loaded, { company_name: 'Bernard Cycles' }, { customer_type: 'company' }), loaded);
    expect(body).toMatchObject({ customer_type: 'company', company_name: 'Bernard Cycles', first_name: 'Julie', last_name: 'Bernard', birth_date: '' });
    expect(customerUpdateInput.safeParse(body).success).toBe(true);
    const back = updateBody(edit(formOf({ ...julie, customer_type: 'company', company_name: 'Bernard Cycles', vat_number: 'FR40812345678' }), {}, { customer_type: 'individual' }), loaded);
    expect(back).toMatchObject({ company_name: '', vat_number: '', registration_number: '' });
  });

  it('an update clears what was blanked: a field with "", the locale with null, the note with "", an address with null', () => {
    const loaded = formOf(julie);
    const blanked = edit(loaded, { phone: ' ', email: '' }, { locale: null, note: '  ', billing_address: { ...loaded.billing_address, address_line1: '', city: '', postal_code: '', country_code: '' } });
    const body = updateBody(blanked, loaded);
    expect(body).toMatchObject({ phone: '', email: '', locale: null, note: '', billing_address: null, delivery_address: null });
    // A field never filled is left out rather than cleared.
    expect(body).not.toHaveProperty('phone_landline');
    expect(customerUpdateInput.safeParse(body).success).toBe(true);
  });

  it('sends no consent left unknown, and never full_name or marketing_opt_in', () => {
    const body = updateBody(formOf(julie), formOf(julie));
    expect(body).toMatchObject({ email_consent: true });
    expect(Object.keys(body)).not.toEqual(expect.arrayContaining(['sms_consent']));
    expect(body).not.toHaveProperty('full_name');
    expect(body).not.toHaveProperty('marketing_opt_in');
  });

  it.each([
    ['a stored yes unticked', true, false, false],
    ['a stored no ticked', false, true, true],
    ['an unknown answer ticked', null, true, true],
    ['an unknown answer ticked then unticked', null, false, null],
  ])('a consent box: %s', (_, stored, checked, expected) => {
    expect(consentAfterToggle(stored, checked)).toBe(expected);
  });

  it('is dirty once data differ from what was loaded; a new record’s type alone is no change', () => {
    const loaded = formOf(julie);
    expect(isDirty(loaded, loaded, true)).toBe(false);
    expect(isDirty(edit(loaded, { phone: '06 00 00 00 00' }), loaded, true)).toBe(true);
    expect(isDirty({ ...loaded, customer_type: 'company' }, loaded, true)).toBe(true);
    expect(isDirty({ ...blankForm(), customer_type: 'company' }, blankForm(), false)).toBe(false);
  });
});
