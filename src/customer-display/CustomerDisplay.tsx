import { useEffect, useState } from 'react';
import { platform } from '../platform';
import { createLocalDisplayLink } from './protocol';
import { createDeviceStorage } from './page/device-storage';
import { browserAddressBar, takeDisplayKey } from './page/display-key';
import { DisplayView } from './page/DisplayView';
import type { DisplayEntry } from './page/entry-decision';
import { IdentifyScreen } from './page/IdentifyScreen';
import { browserLanEnvironment, newClientId, type TillLink } from './page/lan-client';
import { LanDisplayPage } from './page/LanDisplayPage';
import './display.css';

const closeThisWindow = () => {
  if (platform.setting === 'browser') window.close();
  else void platform.close(platform.windowLabel).catch(() => window.close());
};

/** The till's own display window (or its browser pop-up), fed through the local link. */
function LocalDisplay() {
  const [link, setLink] = useState<TillLink | null>(null);
  useEffect(() => {
    const local = createLocalDisplayLink('display');
    setLink(local);
    return () => local.close();
  }, []);
  return link ? <DisplayView link={link} zoom={100} /> : null;
}

/** A device of the shop's network: the key from the pairing link or storage, a client id for this load. */
function LanDisplay() {
  const [setup] = useState(() => {
    const storage = createDeviceStorage();
    const environment = browserLanEnvironment(storage);
    return { storage, environment, initialKey: takeDisplayKey(browserAddressBar(), storage), clientId: newClientId(environment.randomBytes(12)) };
  });
  return <LanDisplayPage {...setup} />;
}

export function CustomerDisplay({ entry }: { entry: DisplayEntry }) {
  if (entry.mode === 'identify') return <IdentifyScreen number={entry.number} label={entry.label} close={closeThisWindow} />;
  return entry.mode === 'lan' ? <LanDisplay /> : <LocalDisplay />;
}
