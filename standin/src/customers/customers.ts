import { LANGUAGE_CODES } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { findRecord, resourceRoutes, rewriteRecord } from '../resources/resource.ts';

export const CUSTOMER_FAMILY = 'customers';


const filled = (code: string) => z.string({ message: code }).trim().min(1, code).max(200, code);
const consent = z.boolean({ message: 'INVALID_CUSTOMER' }).nullable();
const instant = z.iso.datetime({ message: 'INVALID_CUSTOMER' }).nullable();

/** The fields of a customer record the service keeps; the customer screens add to them. */
export const customerFields = z.object({
  // Absent reads as active. No default: a patch that leaves it out must not revive an anonymised record.
  status: z.enum(['active', 'anonymized'], { message: 'INVALID_CUSTOMER' }).optional(),
  customer_type: z.enum(['individual', 'company'], { message: 'INVALID_CUSTOMER' }).optional(),
  email: z.email({ message: 'INVALID_CUSTOMER' }).max(320, 'INVALID_CUSTOMER').nullable().optional(),
  first_name: filled('INVALID_CUSTOMER').optional(),
  last_name: filled('INVALID_CUSTOMER').optional(),
  company_name: filled('INVALID_CUSTOMER').optional(),
  phone: filled('INVALID_CUSTOMER').optional(),
  // What a VAT exemption reads: the number as typed, and the country the customer is billed in.
  vat_number: z.string({ message: 'INVALID_CUSTOMER' }).trim().max(40, 'INVALID_CUSTOMER').nullable().optional(),
  billing_country: z.string({ message: 'INVALID_CUSTOMER' }).trim().toUpperCase().regex(/^[A-Z]{2}$/, 'INVALID_CUSTOMER').nullable().optional(),
  locale: z.enum(LANGUAGE_CODES, { message: 'INVALID_LOCALE' }).nullable().optional(),
  email_consent: consent.optional(),
  email_consent_at: instant.optional(),
  sms_consent: consent.optional(),
  sms_consent_at: instant.optional(),
  tags: z.array(z.string().trim().min(1, 'INVALID_CUSTOMER').max(40, 'INVALID_CUSTOMER')).max(20, 'INVALID_CUSTOMER').optional(),
  note: z.string({ message: 'INVALID_CUSTOMER' }).max(5000, 'INVALID_CUSTOMER').optional(),
});

export type CustomerData = z.infer<typeof customerFields>;

export const customerRoutes = resourceRoutes({
  path: '/customers',
  family: CUSTOMER_FAMILY,
  fields: customerFields,
  filters: { email: 'email', status: 'status' },
  read: 'can_view_customers',
  write: 'can_edit_customers',
});

export interface Customer extends CustomerData {
  id: string;
}

/** The customer a document names, in its shop; an anonymised record no longer names anyone. */
export function customerOf(db: Db, establishmentId: string, customerId: string | null): Customer | null {
  if (!customerId) return null;
  const row = findRecord(db, CUSTOMER_FAMILY, establishmentId, customerId);
  if (!row) return null;
  const data = JSON.parse(row.data) as CustomerData;
  return data.status === 'anonymized' ? null : { ...data, id: row.id };
}

/** Records that the customer accepts offers by e-mail; a record without an address takes the one given. */
export function recordEmailConsent(db: Db, establishmentId: string, customerId: string, email: string, at: string): void {
  const row = findRecord(db, CUSTOMER_FAMILY, establishmentId, customerId)!;
  const data = JSON.parse(row.data) as CustomerData;
  rewriteRecord(db, row, { ...data, email: data.email || email, email_consent: true, email_consent_at: at }, at);
}
