import type { CustomerInput } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { linkBookings } from './bookings.ts';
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

const DAY_MS = 86_400_000;

// The shop's demo rental orders, booked by the customer with an e-mail and by the company.
const DEMO_BOOKINGS = [
  { reference: 'LOC-0001', customer: 0, daysAhead: -12, totalCents: 9_000 },
  { reference: 'LOC-0002', customer: 2, daysAhead: 3, totalCents: 48_000 },
  { reference: 'LOC-0003', customer: 0, daysAhead: -40, totalCents: 4_500 },
] as const;

export function seedDemoCustomers(db: Db, establishmentId: string, at: string): void {
  const ids = DEMO_CUSTOMERS.map((customer) => createCustomer(db, establishmentId, customer, at));
  linkBookings(
    db,
    establishmentId,
    DEMO_BOOKINGS.map((booking) => ({
      reference: booking.reference,
      customerId: ids[booking.customer]!,
      startsAt: new Date(Date.parse(at) + booking.daysAhead * DAY_MS).toISOString(),
      totalCents: booking.totalCents,
    })),
  );
}
