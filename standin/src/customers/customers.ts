import type { CustomerAddress, CustomerInput, CustomerType } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { findRecord, insertRecord, rewriteRecord, type RecordRow } from '../resources/resource.ts';

export const CUSTOMER_FAMILY = 'customers';

/**
 * A customer record as the service keeps it. Requests are read with the core's `CustomerInput`;
 * what the service alone writes (status, full name, consent dates, origin) never comes from them.
 */
export interface CustomerData {
  /** Absent reads as active. */
  status?: 'active' | 'anonymized';
  customer_type?: CustomerType | null;
  email?: string | null;
  first_name?: string | null;
  last_name?: string | null;
  full_name?: string | null;
  company_name?: string | null;
  vat_number?: string | null;
  registration_number?: string | null;
  birth_date?: string | null;
  phone?: string | null;
  phone_landline?: string | null;
  locale?: string | null;
  billing_address?: CustomerAddress | null;
  delivery_address?: CustomerAddress | null;
  email_consent?: boolean | null;
  email_consent_at?: string | null;
  sms_consent?: boolean | null;
  sms_consent_at?: string | null;
  tags?: string[];
  customer_group_id?: string | null;
  note?: string | null;
  tarvo_customer_id?: string | null;
  origin_establishment_id?: string | null;
}

export interface Customer extends CustomerData {
  id: string;
  /** The country the customer is billed in, as a VAT exemption reads it. */
  billing_country: string | null;
}

const CONSENTS = [
  ['email_consent', 'email_consent_at'],
  ['sms_consent', 'sms_consent_at'],
] as const;

/** A company, or a record without a type that names a company. */
export function isCompany(data: CustomerData): boolean {
  return data.customer_type === 'company' || (!data.customer_type && Boolean(data.company_name));
}

function personName(data: CustomerData): string | null {
  return [data.first_name, data.last_name].filter(Boolean).join(' ') || null;
}

function addressOf(address: CustomerAddress | null | undefined): CustomerAddress | null {
  if (!address) return null;
  return Object.values(address).some((part) => part !== null && part !== undefined) ? address : null;
}

/**
 * A request applied to a record: "" clears a text as null, an address with nothing in it is none,
 * the full name follows the names, and a consent's date is the moment its answer changed.
 */
export function mergeCustomer(stored: CustomerData, input: CustomerInput, at: string): CustomerData {
  const merged: Record<string, unknown> = { ...stored };
  for (const [field, value] of Object.entries(input)) {
    if (value === undefined) continue;
    if (field === 'billing_address' || field === 'delivery_address') merged[field] = addressOf(value as CustomerAddress | null);
    else merged[field] = value === '' ? null : value;
  }
  const data = merged as CustomerData;
  for (const [answer, date] of CONSENTS) {
    const next = data[answer] ?? null;
    if (next !== (stored[answer] ?? null)) data[date] = next === null ? null : at;
  }
  data.full_name = personName(data);
  if (isCompany(data) && !data.company_name) throw new ApiError(422, 'COMPANY_NAME_REQUIRED');
  return data;
}

/** Refuses an address another active customer of the shop holds, whatever its case. */
export function assertEmailFree(db: Db, establishmentId: string, email: string | null | undefined, exceptId: string | null): void {
  if (!email) return;
  const taken = db
    .prepare(
      `SELECT 1 FROM records WHERE family = ? AND establishment_id = ? AND id IS NOT ? AND lower(data ->> '$.email') = lower(?)
         AND COALESCE(data ->> '$.status', 'active') = 'active' LIMIT 1`,
    )
    .get(CUSTOMER_FAMILY, establishmentId, exceptId, email);
  if (taken) throw new ApiError(409, 'EMAIL_ALREADY_EXISTS');
}

export function customerDataOf(row: RecordRow): CustomerData {
  return JSON.parse(row.data) as CustomerData;
}

/** Creates a customer of the shop; the shop that creates it is its origin. */
export function createCustomer(db: Db, establishmentId: string, input: CustomerInput, at: string): string {
  const data = mergeCustomer({ status: 'active', origin_establishment_id: establishmentId }, input, at);
  assertEmailFree(db, establishmentId, data.email, null);
  return insertRecord(db, CUSTOMER_FAMILY, establishmentId, data, at);
}

/** The customer a document names, in its shop; an anonymised record no longer names anyone. */
export function customerOf(db: Db, establishmentId: string, customerId: string | null): Customer | null {
  if (!customerId) return null;
  const row = findRecord(db, CUSTOMER_FAMILY, establishmentId, customerId);
  if (!row) return null;
  const data = customerDataOf(row);
  return data.status === 'anonymized' ? null : { ...data, id: row.id, billing_country: data.billing_address?.country_code ?? null };
}

/** Records that the customer accepts offers by e-mail; a record without an address takes the one given. */
export function recordEmailConsent(db: Db, establishmentId: string, customerId: string, email: string, at: string): void {
  const row = findRecord(db, CUSTOMER_FAMILY, establishmentId, customerId)!;
  const data = customerDataOf(row);
  rewriteRecord(db, row, { ...data, email: data.email || email, email_consent: true, email_consent_at: at }, at);
}
