// The shop documents receipts and slips are headed with: the company's legal identity, the shop's
// legal record and the language and time zone its documents are written in.

import type { Db } from '../db/database.ts';
import { route } from '../http/routes.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';

const COMPANY_FIELDS = [
  'legal_form', 'legal_country_code', 'share_capital_cents', 'vat_regime', 'vat_number', 'registration_number', 'registry_number',
  'registry_locality', 'mediator_name', 'address_line1', 'address_line2', 'postal_code', 'city', 'country', 'website', 'eco_organisation',
] as const;

const SHOP_FIELDS = [
  'commercial_name', 'workshop_commercial_name', 'rental_commercial_name', 'legal_country_code', 'email', 'phone', 'website',
  'registration_number', 'activity_code', 'address_line1', 'address_line2', 'postal_code', 'city', 'country',
] as const;

type Nullable<Keys extends string, Value> = { [Key in Keys]: Value | null };

export type CompanyIdentity = { legal_name: string; vat_on_debits: boolean } & Nullable<(typeof COMPANY_FIELDS)[number], string> & {
  share_capital_cents: number | null;
};
export type EstablishmentLegal = Nullable<(typeof SHOP_FIELDS)[number], string>;
export interface EstablishmentLocale {
  locale: string;
  timezone: string;
}

/** A training twin has no identity of its own: it prints its real shop's. */
export const REAL_SHOP = 'SELECT COALESCE(training_twin_of, id) FROM establishments WHERE id = ?';

export function companyIdentityOf(db: Db, establishmentId: string): CompanyIdentity {
  const row = db
    .prepare(
      `SELECT c.name AS legal_name, c.vat_on_debits, ${COMPANY_FIELDS.map((field) => `c.${field}`).join(', ')}
         FROM companies c JOIN establishments e ON e.company_id = c.id WHERE e.id = (${REAL_SHOP})`,
    )
    .get(establishmentId) as Omit<CompanyIdentity, 'vat_on_debits'> & { vat_on_debits: number };
  return { ...row, vat_on_debits: row.vat_on_debits === 1 };
}

export function establishmentLegalOf(db: Db, establishmentId: string): EstablishmentLegal {
  return db.prepare(`SELECT ${SHOP_FIELDS.join(', ')} FROM establishments WHERE id = (${REAL_SHOP})`).get(establishmentId) as EstablishmentLegal;
}

export function establishmentLocaleOf(db: Db, establishmentId: string): EstablishmentLocale {
  const { locale } = db.prepare('SELECT locale FROM establishments WHERE id = ?').get(establishmentId) as { locale: string };
  return { locale, timezone: shopTimeZone(db, establishmentId) };
}

/** Every member reads them: any seller prints the documents they head. */
export const legalIdentityRoutes = [
  route({
    method: 'GET',
    path: '/company',
    access: 'session',
    handle: ({ services, session }) => ({ body: companyIdentityOf(services.db, session!.establishmentId) }),
  }),
  route({
    method: 'GET',
    path: '/establishments/me/legal',
    access: 'session',
    handle: ({ services, session }) => ({ body: establishmentLegalOf(services.db, session!.establishmentId) }),
  }),
  route({
    method: 'GET',
    path: '/establishments/me/locale',
    access: 'session',
    handle: ({ services, session }) => ({ body: establishmentLocaleOf(services.db, session!.establishmentId) }),
  }),
];
