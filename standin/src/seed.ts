import { randomInt, randomUUID } from 'node:crypto';
import type { Db } from './db/database.ts';
import { DEFAULT_HASH_COST, generatePassword, hashPassword } from './security/passwords.ts';
import { seedStarterCatalogue } from './catalogue/taxonomy/starter-seed.ts';
import { seedDemoCustomers } from './customers/seed.ts';
import { seedRentalOrders } from './rental/orders.ts';
import { seedInvoiceDemo } from './invoices/demo-seed.ts';
import { seedGiftCardArticle } from './storedValue/sale-gift-cards.ts';
import { seedAccountingChart } from './accounting/seed.ts';
import { seedMarkingDemo } from './engraving/demo-seed.ts';

export const DEMO_OWNER_EMAIL = 'owner@demo.tarvo.test';
export const DEMO_OPERATOR_EMAIL = 'lea@demo.tarvo.test';

export interface SeedOutcome {
  created: boolean;
  email: string;
  /** Known only when it was just generated or given: a stored password is never recoverable. */
  password: string | null;
  operator: { name: string; email: string; pin: string | null };
}

export interface SeedSecrets {
  password: string;
  /** The second operator's code; generated at first seed when empty. */
  pin: string;
}

const OPERATOR_NAME = 'Léa Martin';
const OPERATOR_RIGHTS = { can_sell: true, can_view_catalogue: true, can_view_customers: true, can_close_session: true, can_email_documents: true };

function generatePin(): string {
  return String(randomInt(10_000)).padStart(4, '0');
}

/** A demo shop already trades: it went live when it was made. */
function addShop(db: Db, companyId: string, name: string, commercialName: string, at: string): string {
  const id = randomUUID();
  db.prepare(
    `INSERT INTO establishments (id, company_id, name, commercial_name, currency, locale, legal_country_code, went_live_at, created_at)
     VALUES (?, ?, ?, ?, 'EUR', 'fr', 'FR', ?, ?)`,
  ).run(id, companyId, name, commercialName, at, at);
  return id;
}

// A plausible French identity: the numbers pass their checks (Luhn for SIREN and SIRET, the VAT key).
const DEMO_COMPANY = {
  legal_form: 'SAS', legal_country_code: 'FR', share_capital_cents: 1_000_000, vat_regime: 'reel_simplifie', vat_number: 'FR96852741966',
  registration_number: '852741966', registry_locality: 'Lyon', mediator_name: 'Médiateur de la consommation CNPM',
  address_line1: '12 rue de la République', postal_code: '69002', city: 'Lyon', country: 'France', website: 'https://cycles-demo.example',
};
const DEMO_SHOPS = {
  lyon: {
    email: 'lyon@cycles-demo.example', phone: '04 78 00 00 01', registration_number: '85274196600018', activity_code: '47.64Z',
    address_line1: '12 rue de la République', postal_code: '69002', city: 'Lyon', country: 'France', website: 'https://cycles-demo.example',
  },
  annecy: {
    email: 'annecy@cycles-demo.example', phone: '04 50 00 00 02', registration_number: '85274196600026', activity_code: '47.64Z',
    address_line1: '3 quai de Vicogne', postal_code: '74000', city: 'Annecy', country: 'France', website: 'https://cycles-demo.example',
  },
};

function setFields(db: Db, table: 'companies' | 'establishments', id: string, fields: Record<string, string | number>): void {
  const names = Object.keys(fields);
  db.prepare(`UPDATE ${table} SET ${names.map((name) => `${name} = @${name}`).join(', ')} WHERE id = @id`).run({ ...fields, id });
}

function addUser(db: Db, email: string, firstName: string, lastName: string, password: string | null, at: string, hashCost: number): string {
  const id = randomUUID();
  db.prepare(
    `INSERT INTO users (id, email, first_name, last_name, password_hash, locale, created_at) VALUES (?, ?, ?, ?, ?, 'fr', ?)`,
  ).run(id, email, firstName, lastName, password === null ? null : hashPassword(password, hashCost), at);
  return id;
}

/**
 * Makes the demo company with two bike shops in France, the owner working in both, a second operator
 * with a code in the first, its two registers, its starter catalogue with stock and a few customers. Secrets given in the settings also reset those
 * of an existing demo.
 */
export function seedDemo(db: Db, secrets: SeedSecrets, now: Date, hashCost: number = DEFAULT_HASH_COST): SeedOutcome {
  return db.transaction((): SeedOutcome => {
    const existing = db.prepare('SELECT id FROM users WHERE email = ?').get(DEMO_OWNER_EMAIL) as { id: string } | undefined;
    if (existing) {
      if (secrets.password) db.prepare('UPDATE users SET password_hash = ? WHERE id = ?').run(hashPassword(secrets.password, hashCost), existing.id);
      if (secrets.pin) {
        db.prepare('UPDATE memberships SET pin_hash = ? WHERE user_id = (SELECT id FROM users WHERE email = ?)').run(
          hashPassword(secrets.pin, hashCost),
          DEMO_OPERATOR_EMAIL,
        );
      }
      return {
        created: false,
        email: DEMO_OWNER_EMAIL,
        password: secrets.password || null,
        operator: { name: OPERATOR_NAME, email: DEMO_OPERATOR_EMAIL, pin: secrets.pin || null },
      };
    }
    const at = now.toISOString();
    const companyId = randomUUID();
    const password = secrets.password || generatePassword();
    const pin = secrets.pin || generatePin();
    db.prepare('INSERT INTO companies (id, name, created_at) VALUES (?, ?, ?)').run(companyId, 'Cycles Démo SAS', at);
    const lyon = addShop(db, companyId, 'Cycles Démo', 'Cycles Démo — Lyon', at);
    const annecy = addShop(db, companyId, 'Cycles Démo Annecy', 'Cycles Démo — Annecy', at);
    setFields(db, 'companies', companyId, DEMO_COMPANY);
    setFields(db, 'establishments', lyon, DEMO_SHOPS.lyon);
    setFields(db, 'establishments', annecy, DEMO_SHOPS.annecy);
    const ownerId = addUser(db, DEMO_OWNER_EMAIL, 'Camille', 'Démo', password, at, hashCost);
    const operatorId = addUser(db, DEMO_OPERATOR_EMAIL, 'Léa', 'Martin', null, at, hashCost);
    const member = db.prepare('INSERT INTO memberships (user_id, establishment_id, role, permissions, pin_hash) VALUES (?, ?, ?, ?, ?)');
    member.run(ownerId, lyon, 'owner', '{}', null);
    member.run(ownerId, annecy, 'owner', '{}', null);
    member.run(operatorId, lyon, 'operator', JSON.stringify(OPERATOR_RIGHTS), hashPassword(pin, hashCost));
    const register = db.prepare('INSERT INTO registers (id, establishment_id, label, created_at) VALUES (?, ?, ?, ?)');
    register.run(randomUUID(), lyon, 'Comptoir', at);
    register.run(randomUUID(), lyon, 'Atelier', at);
    const trades = db.prepare('UPDATE establishments SET trades = ? WHERE id = ?');
    for (const shop of [lyon, annecy]) trades.run(JSON.stringify(['bike', 'workshop']), shop);
    seedStarterCatalogue(db, lyon, 'bike_shop', 'FR', at);
    seedRentalOrders(db, lyon, at);
    for (const shop of [lyon, annecy]) seedGiftCardArticle(db, shop, at);
    for (const shop of [lyon, annecy]) seedAccountingChart(db, shop);
    seedDemoCustomers(db, lyon, at);
    seedInvoiceDemo(db, lyon, at);
    seedMarkingDemo(db, annecy, ownerId, now);
    return { created: true, email: DEMO_OWNER_EMAIL, password, operator: { name: OPERATOR_NAME, email: DEMO_OPERATOR_EMAIL, pin } };
  })();
}
