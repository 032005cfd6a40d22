import type { CustomerInput } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { createCustomer } from './customers.ts';

// Customers of the first demo shop: one reachable by e-mail, one known only by phone, one company.
const DEMO_CUSTOMERS: CustomerInput[] = [
  {
    customer_type: 'individual',
    first_name: 'Julie',
    last_name: 'Bernard',
    email: 'julie.bernard@example.com',
    locale: 'fr',
    billing_address: { address_line1: '12 rue Mercière', postal_code: '69002', city: 'Lyon', country: 'France', country_code: 'FR' },
  },
  { customer_type: 'individual', first_name: 'Marc', last_name: 'Petit', phone: '06 12 34 56 78' },
  {
    customer_type: 'company',
    company_name: 'Livraisons Rhône Express',
    first_name: 'Nadia',
    last_name: 'Roux',
    email: 'compta@rhone-express.example',
    registration_number: '81234567800019',
    vat_number: 'FR40812345678',
    email_consent: false,
    billing_address: { address_line1: '5 quai Perrache', postal_code: '69002', city: 'Lyon', country: 'France', country_code: 'FR' },
  },
];

export function seedDemoCustomers(db: Db, establishmentId: string, at: string): void {
  for (const customer of DEMO_CUSTOMERS) createCustomer(db, establishmentId, customer, at);
}
