import { useEffect, useSyncExternalStore } from 'react';
import { subscribeTakenOver, takenOverNote } from '../../services/register-takeover.ts';
import type { EstablishmentProfile } from '../../services/session-queries.ts';
import { customerDisplay } from './display-access';
import type { DisplayIdentity } from './customer-display-controller';
import { useDisplayShopSettings } from './shop-settings';

export function displayIdentityOf(profile: EstablishmentProfile): DisplayIdentity {
  return {
    shop: { name: profile.commercial_name || profile.name || '', logoUrl: profile.logo_url },
    money: { currency: profile.currency, locale: profile.locale || null, legalCountryCode: profile.legal_country_code || null },
  };
}

/**
 * The application's part of the customer display: the welcome at start, the shop's name, money and
 * settings once known, and the welcome again whenever nobody is signed in or the register went to
 * another till.
 */
export function useDisplayShell(token: string | null, profile: EstablishmentProfile | null): void {
  const takenOver = useSyncExternalStore(subscribeTakenOver, takenOverNote) !== null;
  const settings = useDisplayShopSettings();
  const identity = profile ? JSON.stringify(displayIdentityOf(profile)) : null;

  useEffect(() => customerDisplay.use((controller) => controller.idleIfFresh()), []);
  useEffect(() => {
    if (identity) customerDisplay.use((controller) => controller.setIdentity(JSON.parse(identity) as DisplayIdentity));
  }, [identity]);
  useEffect(() => customerDisplay.use((controller) => controller.setSettings(settings)), [settings]);
  useEffect(() => {
    if (token === null || takenOver) customerDisplay.use((controller) => controller.idle());
  }, [token, takenOver]);
}
