import { z } from 'zod';
import { LANGUAGE_CODES } from '../languages/languages.ts';
import { codedDay } from '../schemas/fields.ts';
import { isEmailAddress } from '../text/emailAddress.ts';

// The create and update request of a customer record. Every check carries one upper-case code.
// The update takes the same fields, and an empty string where a field is cleared.

const BAD = 'INVALID_CUSTOMER';
export const CUSTOMER_TYPES = ['individual', 'company'] as const;
export type CustomerType = (typeof CUSTOMER_TYPES)[number];

export const MAX_CUSTOMER_TAGS = 20;
export const MAX_CUSTOMER_TAG_LENGTH = 40;
export const MAX_CUSTOMER_NOTE = 5000;
export const MAX_GEO_REF = 256;
const MAX_TEXT = 200;
const MAX_EMAIL = 320;

export type CustomerInputMode = 'create' | 'update';

const text = (max = MAX_TEXT) => z.string({ error: BAD }).trim().max(max, { error: BAD });

/** A name or number that, once sent, holds something; the update may send "" to clear it. */
const filled = (mode: CustomerInputMode) => (mode === 'create' ? text().min(1, { error: BAD }) : text());

/** A nullable text; the update's "" clears it as null would. */
const optionalText = (mode: CustomerInputMode, max = MAX_TEXT) => (mode === 'create' ? text(max).min(1, { error: BAD }) : text(max)).nullable().optional();

const emailField = (mode: CustomerInputMode) =>
  z
    .string({ error: BAD })
    .trim()
    .max(MAX_EMAIL, { error: BAD })
    .refine((value) => (mode === 'update' && value === '') || isEmailAddress(value), { error: BAD })
    .nullable()
    .optional();

const birthDate = (mode: CustomerInputMode) =>
  (mode === 'create' ? codedDay(BAD) : z.union([z.literal(''), codedDay(BAD)], { error: BAD })).nullable().optional();

/** An address part: trimmed, an empty one stored as null. */
const addressText = (max = MAX_TEXT) =>
  text(max)
    .transform((value) => (value === '' ? null : value))
    .nullable()
    .optional();

const coordinate = (limit: number) => z.number({ error: BAD }).min(-limit, { error: BAD }).max(limit, { error: BAD }).nullable().optional();

export const customerAddressSchema = z.strictObject(
  {
    address_line1: addressText(),
    address_line2: addressText(),
    postal_code: addressText(),
    city: addressText(),
    country: addressText(),
    region: addressText(),
    country_code: z
      .string({ error: 'INVALID_COUNTRY_CODE' })
      .trim()
      .regex(/^(?:[A-Za-z]{2})?$/, { error: 'INVALID_COUNTRY_CODE' })
      .transform((value) => (value === '' ? null : value.toUpperCase()))
      .nullable()
      .optional(),
    latitude: coordinate(90),
    longitude: coordinate(180),
    geo_ref: addressText(MAX_GEO_REF),
  },
  { error: BAD },
);

export type CustomerAddress = z.output<typeof customerAddressSchema>;
export type CustomerAddressInput = z.input<typeof customerAddressSchema>;

const consent = z.boolean({ error: BAD }).nullable().optional();

/**
 * The request schema of a create (`POST …/customers`) or an update (`PATCH …/customers/{id}`).
 * Unknown fields are refused: `full_name` is the service's and `marketing_opt_in` is no longer a field.
 */
export function customerInputSchema(mode: CustomerInputMode) {
  return z.strictObject(
    {
      customer_type: z.enum(CUSTOMER_TYPES, { error: BAD }).optional(),
      email: emailField(mode),
      first_name: filled(mode).optional(),
      last_name: filled(mode).optional(),
      company_name: filled(mode).optional(),
      vat_number: filled(mode).max(40, { error: BAD }).optional(),
      phone: filled(mode).optional(),
      registration_number: optionalText(mode),
      phone_landline: optionalText(mode),
      birth_date: birthDate(mode),
      email_consent: consent,
      sms_consent: consent,
      tags: z
        .array(text(MAX_CUSTOMER_TAG_LENGTH).min(1, { error: BAD }), { error: BAD })
        .max(MAX_CUSTOMER_TAGS, { error: BAD })
        .optional(),
      billing_address: customerAddressSchema.nullable().optional(),
      delivery_address: customerAddressSchema.nullable().optional(),
      locale: z.enum(LANGUAGE_CODES, { error: 'INVALID_LOCALE' }).nullable().optional(),
      tarvo_customer_id: optionalText(mode, 100),
      note: z.string({ error: BAD }).max(MAX_CUSTOMER_NOTE, { error: BAD }).optional(),
    },
    { error: BAD },
  );
}

export const customerCreateInput = customerInputSchema('create');
export const customerUpdateInput = customerInputSchema('update');

export type CustomerCreateInput = z.input<typeof customerCreateInput>;
export type CustomerUpdateInput = z.input<typeof customerUpdateInput>;
/** What the service reads once a request passed: texts trimmed, address parts null when empty. */
export type CustomerInput = z.output<typeof customerUpdateInput>;
