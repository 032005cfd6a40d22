import { useEffect, useSyncExternalStore } from 'react';
import { storedTraining } from '../../services/stored-identity.ts';
import { useLocalDisplaySettings } from '../windows/local-display-settings.ts';
import { lanServerKeeper } from './lan-access.ts';
import { lanDisplaySettings } from './lan-settings.ts';

/** The LAN display server kept in step while the till's screens are up; it shows nothing. */
export function LanServerKeeper() {
  const { tablets } = useLocalDisplaySettings();
  const { secret, port } = useSyncExternalStore(lanDisplaySettings.subscribe, lanDisplaySettings.get);
  const training = storedTraining() !== null;
  useEffect(() => lanServerKeeper.run({ tablets, training, secret, port }), [tablets, training, secret, port]);
  return null;
}
