// Customer files: the list as filtered, and one customer's own data (the right to portability).
// Both are written by the core's CSV writer and logged as technical events.

import { csvDialect, csvFile, customerExportQuery, CustomerImportColumns, writeCsv, type CustomerImportColumn } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { validate } from '../http/body.ts';
import { csvAttachment } from '../http/attachment.ts';
import { ApiError } from '../http/errors.ts';
import { route, type Reply, type Route } from '../http/routes.ts';
import { recordExport } from '../journal/export-events.ts';
import { requireOwner } from '../routes/terminals.ts';
import { findRecord, presentRecord } from '../resources/resource.ts';
import { CUSTOMER_FAMILY } from './customers.ts';
import { listedCustomers, queryObject, sortCustomers, type CustomerView } from './directory.ts';

/** Past this many rows a file is refused rather than built in memory. */
export const CUSTOMER_EXPORT_MAX_ROWS = 50_000;

type Address = Partial<Record<'address_line1' | 'address_line2' | 'postal_code' | 'city' | 'region' | 'country' | 'country_code', string | null>>;

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const yesNo = (value: unknown) => (value === true ? 'true' : value === false ? 'false' : '');

function addressCells(prefix: 'billing' | 'delivery', address: Address | null | undefined): Partial<Record<CustomerImportColumn, string>> {
  const part = (field: keyof Address) => text(address?.[field]);
  return {
    [`${prefix}AddressLine1`]: part('address_line1'),
    [`${prefix}AddressLine2`]: part('address_line2'),
    [`${prefix}PostalCode`]: part('postal_code'),
    [`${prefix}City`]: part('city'),
    [`${prefix}Region`]: part('region'),
    [`${prefix}Country`]: part('country'),
    [`${prefix}CountryCode`]: part('country_code'),
  };
}

/** One customer as a row of the columns the import reads back. */
export function customerCells(customer: CustomerView): string[] {
  const cells: Partial<Record<CustomerImportColumn, string>> = {
    firstName: text(customer.first_name),
    lastName: text(customer.last_name),
    email: text(customer.email),
    phone: text(customer.phone),
    phoneLandline: text(customer.phone_landline),
    companyName: text(customer.company_name),
    customerType: customer.customer_type ?? (customer.company_name ? 'company' : 'individual'),
    siret: text(customer.registration_number),
    vatNumber: text(customer.vat_number),
    birthDate: text(customer.birth_date),
    locale: text(customer.locale),
    emailConsent: yesNo(customer.email_consent),
    emailConsentDate: text(customer.email_consent_at),
    smsConsent: yesNo(customer.sms_consent),
    smsConsentDate: text(customer.sms_consent_at),
    tags: (customer.tags ?? []).join('|'),
    note: text(customer.note),
    ...addressCells('billing', customer.billing_address as Address | null),
    ...addressCells('delivery', customer.delivery_address as Address | null),
  };
  return CustomerImportColumns.map((column) => cells[column] ?? '');
}

/** A download of rows (the header first) written in the shop's CSV dialect. */
export function csvDownload(db: Db, establishmentId: string, rows: readonly (readonly string[])[], fileName: string): Reply {
  const { locale } = db.prepare('SELECT locale FROM establishments WHERE id = ?').get(establishmentId) as { locale: string };
  const dialect = csvDialect(locale);
  return csvAttachment(csvFile(writeCsv(rows as string[][], dialect, { trailingEol: true })), fileName);
}

const csvReply = (db: Db, establishmentId: string, customers: readonly CustomerView[], fileName: string) =>
  csvDownload(db, establishmentId, [[...CustomerImportColumns], ...customers.map(customerCells)], fileName);


export const customerExportRoutes: Route[] = [
  route({
    method: 'GET',
    path: '/customers/export',
    access: 'session',
    permission: 'can_view_customers',
    handle(context) {
      // Personal data leaves the service only for the shop's owner.
      requireOwner(context.session!);
      const { consenting_only: consenting, ...filters } = validate(customerExportQuery, queryObject(context.query));
      const shop = context.session!.establishmentId;
      const kept = listedCustomers(context, { status: 'active', ...filters }).filter(
        (customer) => consenting !== 'true' || customer.email_consent === true,
      );
      if (kept.length > CUSTOMER_EXPORT_MAX_ROWS) throw new ApiError(413, 'EXPORT_TOO_LARGE', `at most ${CUSTOMER_EXPORT_MAX_ROWS} customers`);
      recordExport(context, 'customers_csv', kept.length);
      return csvReply(context.services.db, shop, sortCustomers(kept, 'name', 'asc'), 'clients.csv');
    },
  }),
  route({
    method: 'GET',
    path: '/customers/:id/export',
    access: 'session',
    permission: 'can_view_customers',
    handle(context) {
      requireOwner(context.session!);
      const shop = context.session!.establishmentId;
      const row = findRecord(context.services.db, CUSTOMER_FAMILY, shop, context.params.id!);
      if (!row) throw new ApiError(404, 'CUSTOMER_NOT_FOUND', context.params.id);
      const customer = presentRecord(row) as CustomerView;
      if (customer.status === 'anonymized') throw new ApiError(409, 'CUSTOMER_ANONYMIZED');
      recordExport(context, 'customer_portability', 1);
      return csvReply(context.services.db, shop, [customer], 'portabilite-client.csv');
    },
  }),
];
