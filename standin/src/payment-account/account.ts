import { randomBytes } from 'node:crypto';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';

export interface AccountRow {
  establishment_id: string;
  account_id: string;
  details_submitted: number;
  charges_enabled: number;
  billing_customer_missing: number;
  onboarding_token: string | null;
  location_id: string | null;
}

export interface ShopAddress {
  line1: string | null;
  line2: string | null;
  postal_code: string | null;
  city: string | null;
  country_code: string;
  complete: boolean;
}

export const accountOf = (db: Db, establishmentId: string): AccountRow | null =>
  (db.prepare('SELECT * FROM payment_accounts WHERE establishment_id = ?').get(establishmentId) as AccountRow | undefined) ?? null;

/** The shop's card account, linked on first onboarding: the provider's side is played here, nothing leaves the machine. */
export function linkAccount(db: Db, establishmentId: string, now: Date): AccountRow {
  const existing = accountOf(db, establishmentId);
  if (existing) return existing;
  db.prepare('INSERT INTO payment_accounts (establishment_id, account_id, created_at) VALUES (?, ?, ?)').run(
    establishmentId,
    `acct_${randomBytes(8).toString('hex')}`,
    now.toISOString(),
  );
  return accountOf(db, establishmentId)!;
}

/** A fresh one-use token for the onboarding page of the shop's account. */
export function issueOnboardingToken(db: Db, establishmentId: string): string {
  const token = randomBytes(24).toString('base64url');
  db.prepare('UPDATE payment_accounts SET onboarding_token = ? WHERE establishment_id = ?').run(token, establishmentId);
  return token;
}

/** The onboarding page visited: the account's details are in and it may take card payments. */
export function completeOnboarding(db: Db, token: string): boolean {
  const result = db
    .prepare('UPDATE payment_accounts SET details_submitted = 1, charges_enabled = 1, onboarding_token = NULL WHERE onboarding_token = ?')
    .run(token);
  return result.changes === 1;
}

export function shopAddressOf(db: Db, establishmentId: string): ShopAddress {
  const row = db
    .prepare('SELECT address_line1, address_line2, postal_code, city, legal_country_code FROM establishments WHERE id = ?')
    .get(establishmentId) as { address_line1: string | null; address_line2: string | null; postal_code: string | null; city: string | null; legal_country_code: string };
  const filled = (text: string | null) => Boolean(text?.trim());
  return {
    line1: row.address_line1,
    line2: row.address_line2,
    postal_code: row.postal_code,
    city: row.city,
    country_code: row.legal_country_code,
    complete: filled(row.address_line1) && filled(row.postal_code) && filled(row.city),
  };
}

/** The account a step needs; none yet is the till's cue to start onboarding. */
export function requireAccount(db: Db, establishmentId: string): AccountRow {
  const account = accountOf(db, establishmentId);
  if (!account) throw new ApiError(409, 'NO_TARVO_LINK');
  return account;
}
