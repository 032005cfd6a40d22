import { isEmailAddress, type CustomerAddressInput, type CustomerCreateInput, type CustomerType, type CustomerUpdateInput, type Language } from '@tarvo/caisse-core';
import { customerTypeOf, type CustomerRecord } from '../customer-record.ts';

// The customer form as data: what it loads from a record, what blocks its save, and the bodies it sends.

export const TEXT_FIELDS = ['first_name', 'last_name', 'birth_date', 'company_name', 'registration_number', 'vat_number', 'email', 'phone', 'phone_landline'] as const;
export type TextField = (typeof TEXT_FIELDS)[number];

const COMMON_FIELDS: readonly TextField[] = ['email', 'phone', 'phone_landline'];

/** The identity fields of each type, then those both share. */
export const TYPE_FIELDS: Record<CustomerType, readonly TextField[]> = {
  individual: ['first_name', 'last_name', 'birth_date', ...COMMON_FIELDS],
  company: ['company_name', 'registration_number', 'vat_number', 'first_name', 'last_name', ...COMMON_FIELDS],
};

export const REQUIRED_FIELDS: Record<CustomerType, readonly TextField[]> = {
  individual: ['first_name', 'last_name'],
  company: ['company_name'],
};

export const ADDRESS_PARTS = ['address_line1', 'address_line2', 'postal_code', 'city', 'region', 'country', 'country_code'] as const;
export type AddressPart = (typeof ADDRESS_PARTS)[number];
export type AddressDraft = Record<AddressPart, string>;
export type AddressKind = 'billing_address' | 'delivery_address';

export interface CustomerForm {
  readonly customer_type: CustomerType | null;
  readonly fields: Readonly<Record<TextField, string>>;
  readonly locale: Language | null;
  readonly billing_address: AddressDraft;
  readonly delivery_address: AddressDraft;
  readonly email_consent: boolean | null;
  readonly sms_consent: boolean | null;
  readonly tags: readonly string[];
  readonly note: string;
}

const blankFields = (): Record<TextField, string> => Object.fromEntries(TEXT_FIELDS.map((field) => [field, ''])) as Record<TextField, string>;
export const blankAddress = (): AddressDraft => Object.fromEntries(ADDRESS_PARTS.map((part) => [part, ''])) as AddressDraft;

export function blankForm(): CustomerForm {
  return {
    customer_type: 'individual',
    fields: blankFields(),
    locale: null,
    billing_address: blankAddress(),
    delivery_address: blankAddress(),
    email_consent: null,
    sms_consent: null,
    tags: [],
    note: '',
  };
}

const text = (value: unknown): string => (typeof value === 'string' && value.trim() !== '' ? value : '');

function addressDraftOf(address: CustomerRecord['billing_address']): AddressDraft {
  const draft = blankAddress();
  for (const part of ADDRESS_PARTS) draft[part] = text(address?.[part]);
  return draft;
}

/** A stored record in the form: the fields of its type (non-empty texts only), note, addresses, consents and tags. */
export function formOf(record: CustomerRecord): CustomerForm {
  const type = customerTypeOf(record);
  const fields = blankFields();
  for (const field of TYPE_FIELDS[type]) fields[field] = text(record[field]);
  return {
    customer_type: type,
    fields,
    locale: record.locale ?? null,
    billing_address: addressDraftOf(record.billing_address),
    delivery_address: addressDraftOf(record.delivery_address),
    email_consent: record.email_consent ?? null,
    sms_consent: record.sms_consent ?? null,
    tags: [...(record.tags ?? [])],
    note: record.note ?? '',
  };
}

export type SaveBlocker = 'saving' | 'no_type' | `required:${TextField}` | 'email';

export function saveBlockers(form: CustomerForm, saving: boolean): SaveBlocker[] {
  const blockers: SaveBlocker[] = [];
  if (saving) blockers.push('saving');
  if (!form.customer_type) return [...blockers, 'no_type'];
  for (const field of REQUIRED_FIELDS[form.customer_type]) if (form.fields[field].trim() === '') blockers.push(`required:${field}`);
  const email = form.fields.email.trim();
  if (email !== '' && !isEmailAddress(email)) blockers.push('email');
  return blockers;
}

const isBlankAddress = (address: AddressDraft) => ADDRESS_PARTS.every((part) => address[part].trim() === '');

function addressBody(address: AddressDraft): CustomerAddressInput {
  const body: CustomerAddressInput = {};
  for (const part of ADDRESS_PARTS) {
    const value = address[part].trim();
    if (value !== '') body[part] = value;
  }
  return body;
}

/** The create body: the type, the non-blank fields of the type and the note, the filled addresses, the consents answered, the tags. */
export function createBody(form: CustomerForm): CustomerCreateInput {
  const type = form.customer_type!;
  const body: Record<string, unknown> = { customer_type: type };
  for (const field of TYPE_FIELDS[type]) {
    const value = form.fields[field].trim();
    if (value !== '') body[field] = value;
  }
  if (form.locale) body.locale = form.locale;
  if (form.note.trim() !== '') body.note = form.note.trim();
  for (const kind of ['billing_address', 'delivery_address'] as const) if (!isBlankAddress(form[kind])) body[kind] = addressBody(form[kind]);
  for (const consent of ['email_consent', 'sms_consent'] as const) if (typeof form[consent] === 'boolean') body[consent] = form[consent];
  body.tags = [...form.tags];
  return body as CustomerCreateInput;
}

/**
 * The update body: the create body, every field of the other type cleared (a type switch empties
 * them), the type's fields blanked since loading cleared, a cleared locale null, a cleared note
 * emptied and each empty address null.
 */
export function updateBody(form: CustomerForm, loaded: CustomerForm): CustomerUpdateInput {
  const type = form.customer_type!;
  const body: Record<string, unknown> = createBody(form);
  const own = new Set(TYPE_FIELDS[type]);
  for (const field of TEXT_FIELDS) {
    if (!own.has(field)) body[field] = '';
    else if (form.fields[field].trim() === '' && loaded.fields[field].trim() !== '') body[field] = '';
  }
  if (!form.locale && loaded.locale) body.locale = null;
  if (form.note.trim() === '' && loaded.note.trim() !== '') body.note = '';
  for (const kind of ['billing_address', 'delivery_address'] as const) if (isBlankAddress(form[kind])) body[kind] = null;
  return body as CustomerUpdateInput;
}

/**
 * A consent box changed: ticked is true; unticked is false once an answer was stored, and stays
 * unknown when none was.
 */
export const consentAfterToggle = (stored: boolean | null, checked: boolean): boolean | null => (checked ? true : stored === null ? null : false);

const formKey = (form: CustomerForm, withType: boolean) => JSON.stringify({ ...form, customer_type: withType ? form.customer_type : null });

/** Whether the form holds changes since it was loaded; a new record's type alone is no change. */
export const isDirty = (form: CustomerForm, loaded: CustomerForm, editing: boolean) => formKey(form, editing) !== formKey(loaded, editing);
