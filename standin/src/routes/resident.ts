import type { Services } from '../http/routes.ts';
import { hashSecret, newSecret } from '../security/secrets.ts';

/**
 * Makes the user the resident of a register: a till holding the secret reopens on that account
 * without a password. Each issue replaces the previous secret, so one secret opens once.
 */
export function issueResidentSecret(services: Services, registerId: string, userId: string): string {
  const secret = newSecret();
  services.db
    .prepare('UPDATE registers SET resident_user_id = ?, resident_secret_hash = ? WHERE id = ?')
    .run(userId, hashSecret(secret), registerId);
  return secret;
}

export function endResidence(services: Services, registerId: string): void {
  services.db.prepare('UPDATE registers SET resident_user_id = NULL, resident_secret_hash = NULL WHERE id = ?').run(registerId);
}
