import { randomUUID } from 'node:crypto';
import type { Db } from './db/database.ts';
import { generatePassword, hashPassword } from './security/passwords.ts';

export const DEMO_OWNER_EMAIL = 'owner@demo.tarvo.test';

export interface SeedOutcome {
  created: boolean;
  email: string;
  /** Known only when it was just generated or given: a stored password is never recoverable. */
  password: string | null;
}

/**
 * Makes the demo company, its shop in France and the owner account on an empty database. A
 * password given in the settings also resets the owner's password of an existing demo.
 */
export function seedDemo(db: Db, givenPassword: string, now: Date): SeedOutcome {
  return db.transaction((): SeedOutcome => {
    const existing = db.prepare('SELECT id FROM users WHERE email = ?').get(DEMO_OWNER_EMAIL) as { id: string } | undefined;
    if (existing) {
      if (givenPassword) db.prepare('UPDATE users SET password_hash = ? WHERE id = ?').run(hashPassword(givenPassword), existing.id);
      return { created: false, email: DEMO_OWNER_EMAIL, password: givenPassword || null };
    }
    const at = now.toISOString();
    const companyId = randomUUID();
    const establishmentId = randomUUID();
    const userId = randomUUID();
    const password = givenPassword || generatePassword();
    db.prepare('INSERT INTO companies (id, name, created_at) VALUES (?, ?, ?)').run(companyId, 'Cycles Démo SAS', at);
    db.prepare(
      `INSERT INTO establishments (id, company_id, name, commercial_name, currency, locale, legal_country_code, created_at)
       VALUES (?, ?, ?, ?, 'EUR', 'fr', 'FR', ?)`,
    ).run(establishmentId, companyId, 'Cycles Démo', 'Cycles Démo — Lyon', at);
    db.prepare(
      `INSERT INTO users (id, email, first_name, last_name, password_hash, locale, created_at)
       VALUES (?, ?, 'Camille', 'Démo', ?, 'fr', ?)`,
    ).run(userId, DEMO_OWNER_EMAIL, hashPassword(password), at);
    db.prepare("INSERT INTO memberships (user_id, establishment_id, role) VALUES (?, ?, 'owner')").run(userId, establishmentId);
    return { created: true, email: DEMO_OWNER_EMAIL, password };
  })();
}
