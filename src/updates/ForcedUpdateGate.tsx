import { useSyncExternalStore } from 'react';
import { onDemandComponent } from '../boot/OnDemand';
import { tillCalm } from '../boot/calm-state.ts';
import { partLoader } from '../navigation/screen-modules.ts';
import { updateRequired } from '../services/api.ts';

const ForcedUpdateDialog = onDemandComponent(
  partLoader('forcedUpdate', 'the forced update dialog', () => import('./ForcedUpdateDialog').then((module) => module.ForcedUpdateDialog)),
  null,
);

const subscribeRequired = (listener: () => void) => updateRequired.subscribe(listener);

/**
 * Once the service refused this version, the forced update dialog (fetched then), held back
 * while a payment is in flight so that the sale under way can end.
 */
export function ForcedUpdateGate() {
  const required = useSyncExternalStore(subscribeRequired, () => updateRequired.get() !== null);
  const paymentInFlight = useSyncExternalStore(tillCalm.subscribe, () => tillCalm.get().paymentInFlight);
  return required && !paymentInFlight ? <ForcedUpdateDialog /> : null;
}
