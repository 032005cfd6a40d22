import { useEffect, useSyncExternalStore } from 'react';
import { subscribeTakenOver, takenOverNote } from '../../services/register-takeover.ts';
import type { EstablishmentProfile } from '../../services/session-queries.ts';
import { withDisplay } from '../display-on-demand.ts';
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

  useEffect(() => withDisplay((controller) => controller.idleIfFresh()), []);
  useEffect(() => {
    if (identity) withDisplay((controller) => controller.setIdentity(JSON.parse(identity) as DisplayIdentity));
  }, [identity]);
  useEffect(() => withDisplay((controller) => controller.setSettings(settings)), [settings]);
  useEffect(() => {
    if (token === null || takenOver) withDisplay((controller) => controller.idle());
  }, [token, takenOver]);
}
