import type { CustomerRecord } from './customers.api.ts';

/** The name the screens show: the service's full name, else the company's, else the person's. */
export function customerName(customer: CustomerRecord): string {
  const person = [customer.first_name, customer.last_name].filter(Boolean).join(' ');
  return customer.full_name || customer.company_name || person;
}

export const isCompany = (customer: CustomerRecord) => (customer.customer_type ?? (customer.company_name ? 'company' : 'individual')) === 'company';
