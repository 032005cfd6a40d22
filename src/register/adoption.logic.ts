import { RegisterInUseError } from '../errors/service-error.ts';
import { clearTakenOverNote } from '../services/register-takeover.ts';
import { callService, ServiceAnswerError } from '../services/remote-call.ts';
import { removeResident, stayIntent, writeResident } from '../services/session.service.ts';
import { storageKeys, storedSessionToken } from '../services/stored-identity.ts';
import { claimsOf } from '../services/token-claims.ts';
import { removeStored, writeStored } from '../services/web-storage.ts';

/** Which register to take: a listed one, the one a claim code opens, or a new one. */
export type AdoptionTarget = { terminal_id: string } | { code: string } | Record<string, never>;

export function adoptionBody(target: AdoptionTarget, stay: boolean, takeover: boolean): Record<string, unknown> {
  return { ...target, ...(stay ? { stay_signed_in: true } : {}), ...(takeover ? { takeover: true } : {}) };
}

/** Makes this computer a register of the shop; the caller refetches the register status. */
export async function adoptRegister(target: AdoptionTarget, takeover = false): Promise<void> {
  let reply: { register_token: string; resident_secret?: string };
  try {
    reply = await callService('/terminals/adopt', { body: adoptionBody(target, stayIntent(), takeover) });
  } catch (error) {
    if (error instanceof ServiceAnswerError && error.status === 409 && error.message === 'TERMINAL_IN_USE' && 'last_seen_at' in error.body) {
      const seen = error.body.last_seen_at;
      throw new RegisterInUseError(typeof seen === 'string' ? seen : null);
    }
    throw error;
  }
  writeStored('local', storageKeys.registerToken, reply.register_token);
  const token = storedSessionToken();
  if (reply.resident_secret && token) writeResident({ secret: reply.resident_secret, userId: claimsOf(token).sub ?? '' });
  else removeResident();
  removeStored('session', storageKeys.stayIntent);
  clearTakenOverNote();
}
