import type { CustomerAddress, CustomerCreateInput, CustomerType, CustomerUpdateInput, Language } from '@tarvo/caisse-core';
import { pathPart } from '../catalogue/products.api.ts';
import { callService } from '../services/remote-call.ts';
import type { TicketCustomerRecord } from '../till/ticket/ticket-state.ts';

/** A customer record as the service answers it (the fields the till reads). */
export interface CustomerRecord {
  readonly id: string;
  readonly version_id?: string;
  readonly status?: 'active' | 'anonymized';
  readonly customer_type?: CustomerType | null;
  readonly email?: string | null;
  readonly first_name?: string | null;
  readonly last_name?: string | null;
  readonly full_name?: string | null;
  readonly company_name?: string | null;
  readonly vat_number?: string | null;
  readonly registration_number?: string | null;
  readonly birth_date?: string | null;
  readonly phone?: string | null;
  readonly phone_landline?: string | null;
  readonly locale?: Language | null;
  readonly billing_address?: CustomerAddress | null;
  readonly delivery_address?: CustomerAddress | null;
  readonly email_consent?: boolean | null;
  readonly email_consent_at?: string | null;
  readonly sms_consent?: boolean | null;
  readonly sms_consent_at?: string | null;
  readonly tags?: readonly string[];
  readonly customer_group_id?: string | null;
  readonly note?: string | null;
  readonly tarvo_customer_id?: string | null;
  readonly origin_establishment_id?: string | null;
  readonly origin_establishment_name?: string | null;
  readonly updated_at?: string;
}

/** A record without a type that names a company counts as one. */
export const customerTypeOf = (record: Pick<CustomerRecord, 'customer_type' | 'company_name'>): CustomerType =>
  record.customer_type ?? (record.company_name ? 'company' : 'individual');

/** How a customer is named: a company by its name, a person by first and last name. */
export function customerName(record: CustomerRecord): string {
  const person = [record.first_name, record.last_name].filter(Boolean).join(' ');
  return (customerTypeOf(record) === 'company' && record.company_name) || person || record.company_name || record.email || record.phone || '';
}

/** What the ticket keeps of the customer it is for. */
export function ticketCustomerOf(record: CustomerRecord): TicketCustomerRecord {
  return {
    id: record.id,
    name: customerName(record),
    customer_group_id: record.customer_group_id ?? null,
    anonymized: record.status === 'anonymized',
    customer_type: record.customer_type ?? (record.company_name ? 'company' : null),
    email: record.email ?? null,
    vat_number: record.vat_number ?? null,
    billing_country: record.billing_address?.country_code ?? null,
  };
}

export const fetchCustomer = (id: string) => callService<CustomerRecord>(`/customers/${pathPart(id)}`);
export const createCustomer = (body: CustomerCreateInput) => callService<CustomerRecord>('/customers', { body });
export const updateCustomer = (id: string, body: CustomerUpdateInput) => callService<CustomerRecord>(`/customers/${pathPart(id)}`, { method: 'PATCH', body });

const PICKER_PAGE = 20;

/** The active customers a search finds, for the pickers. */
export const searchCustomers = async (text: string) =>
  (await callService<{ items: CustomerRecord[] }>(`/customers?${new URLSearchParams({ q: text.trim(), status: 'active', limit: String(PICKER_PAGE) })}`)).items;

export const fetchRecentCustomers = async () => (await callService<{ items: CustomerRecord[] }>('/customers/recent')).items;
