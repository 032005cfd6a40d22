import { forgetRecentPages } from '../navigation/recent-pages.ts';
import { managedReload } from '../services/managed-reload.ts';
import { callService } from '../services/remote-call.ts';
import { forgetRegisterIdentity, storageKeys, storedTraining } from '../services/stored-identity.ts';
import { removeStored, writeStored } from '../services/web-storage.ts';
import { heldKeyFor } from '../till/ticket/held-ticket-keys.ts';

/**
 * Moves the session to another shop of the same account: this computer stops being a register
 * of the shop it leaves, and everything local to that shop goes; the page starts again.
 */
export async function switchShop(establishmentId: string): Promise<void> {
  const { access_token: token } = await callService<{ access_token: string }>('/users/me/establishment', { body: { establishment_id: establishmentId } });
  writeStored('session', storageKeys.sessionToken, token);
  forgetRegisterIdentity();
  removeStored('local', storageKeys.handover);
  removeStored('session', storageKeys.handoverLive);
  removeStored('local', storageKeys.establishmentName);
  removeStored('local', storageKeys.registerLabel);
  removeStored('local', storageKeys.legacyRegisterId);
  // Held tickets of the mode the till is in belong to the shop being left.
  removeStored('local', heldKeyFor(storedTraining() !== null));
  forgetRecentPages();
  managedReload();
}
