import { usePermissions } from '../permissions/use-permissions.ts';
import { storedTraining } from '../services/stored-identity.ts';

/** E-mail actions: for a user allowed to e-mail documents, never in a training session. */
export function useEmailAvailable(): boolean {
  const { has } = usePermissions();
  return has('can_email_documents') && storedTraining() === null;
}
