// Demo booking payments in every state an invoice block meets, and a few invoices the rental
// platform issued itself, over the shop's rental orders and customers.

import type { BookingPaymentState } from '@tarvo/caisse-core';
import { CUSTOMER_FAMILY, type CustomerData } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';

type CustomerPick = 'with_email' | 'company' | 'none';

const PAYMENTS: readonly { label: string; state: BookingPaymentState; customer: CustomerPick; cents: number; rate: number | null; platformInvoiced?: true }[] = [
  { label: 'Location VTT — 2 jours', state: 'invoiceable', customer: 'with_email', cents: 9000, rate: 20 },
  { label: 'Location vélos — séminaire', state: 'invoiceable', customer: 'company', cents: 48000, rate: 20 },
  { label: 'Location vélo électrique — 1 jour', state: 'invoiceable', customer: 'none', cents: 4500, rate: 20 },
  { label: 'Location VTC — week-end', state: 'invoiceable', customer: 'with_email', cents: 7000, rate: 20, platformInvoiced: true },
  { label: 'Location tandem — solde', state: 'collected_at_counter', customer: 'with_email', cents: 3000, rate: 20 },
  { label: 'Location remorque', state: 'cancelled', customer: 'with_email', cents: 2500, rate: 20 },
  { label: 'Location casques', state: 'no_vat_rate', customer: 'with_email', cents: 1500, rate: null },
  { label: 'Location vélo enfant', state: 'amounts_inconsistent', customer: 'with_email', cents: 2000, rate: 20 },
  { label: 'Caution location', state: 'not_invoiceable', customer: 'with_email', cents: 30000, rate: 20 },
];

const PLATFORM_INVOICES = [
  { number: 'PF-2026-000101', status: 'deposited', pdf: 'available', customer: 'Marie Dupont', cents: 12000 },
  { number: 'PF-2026-000102', status: 'transmitting', pdf: 'not_available', customer: 'Lucas Bernard', cents: 6000 },
  { number: 'PF-2026-000103', status: 'rejected', pdf: 'missing', customer: 'Chloé Petit', cents: 3500 },
] as const;

function customersOf(db: Db, establishmentId: string): Record<CustomerPick, string | null> {
  const rows = (db.prepare('SELECT id, data FROM records WHERE family = ? AND establishment_id = ? ORDER BY created_at, id').all(CUSTOMER_FAMILY, establishmentId) as { id: string; data: string }[]).map(
    (row) => ({ id: row.id, data: JSON.parse(row.data) as CustomerData }),
  );
  return {
    with_email: rows.find((row) => row.data.customer_type !== 'company' && row.data.email)?.id ?? null,
    company: rows.find((row) => row.data.customer_type === 'company')?.id ?? null,
    none: null,
  };
}

/** Seeds the shop's booking payments and mirrored invoices; answers the payments' entry ids by label order. */
export function seedInvoiceDemo(db: Db, establishmentId: string, at: string): { entryIds: string[]; paymentIds: string[]; platformInvoiceIds: string[] } {
  const orders = (db.prepare('SELECT id FROM rental_orders WHERE establishment_id = ? ORDER BY reference').all(establishmentId) as { id: string }[]).map((row) => row.id);
  if (orders.length === 0) return { entryIds: [], paymentIds: [], platformInvoiceIds: [] };
  const customers = customersOf(db, establishmentId);
  const insertPayment = db.prepare(
    'INSERT INTO booking_payments (id, establishment_id, order_id, journal_entry_id, state, customer_id, label, amount_ttc_cents, vat_rate, paid_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
  );
  const insertPlatform = db.prepare(
    'INSERT INTO platform_invoices (id, establishment_id, number, issued_at, booking_entry_id, customer_name, total_ttc_cents, status, pdf) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
  );
  const entryIds: string[] = [];
  const paymentIds: string[] = [];
  const platformInvoiceIds: string[] = [];
  PAYMENTS.forEach((payment, index) => {
    const id = orderedId();
    const entryId = orderedId();
    insertPayment.run(id, establishmentId, orders[index % orders.length], entryId, payment.state, customers[payment.customer], payment.label, payment.cents, payment.rate, at);
    if (payment.platformInvoiced) {
      const platformId = orderedId();
      insertPlatform.run(platformId, establishmentId, `PF-2026-${String(200 + index).padStart(6, '0')}`, at, entryId, 'Client plateforme', payment.cents, 'deposited', 'available');
      platformInvoiceIds.push(platformId);
    }
    entryIds.push(entryId);
    paymentIds.push(id);
  });
  for (const invoice of PLATFORM_INVOICES) {
    const id = orderedId();
    insertPlatform.run(id, establishmentId, invoice.number, at, null, invoice.customer, invoice.cents, invoice.status, invoice.pdf);
    platformInvoiceIds.push(id);
  }
  return { entryIds, paymentIds, platformInvoiceIds };
}
