import { useEffect, useState } from 'react';
import { browserLanguage, displayTexts } from '../texts';
import { DisplayView } from './DisplayView';
import type { DeviceStorage } from './device-storage';
import { DISPLAY_KEY_STORAGE } from './display-key';
import { createDisplayLanClient, type DisplayLanClient, type LanEnvironment } from './lan-client';
import { PairingKeypad } from './PairingKeypad';
import { ZoomControl } from './ZoomControl';
import { readZoom, ZOOM_STORAGE } from './zoom';

export const RECONNECTING_NOTICE_MS = 5000;

export interface LanDisplayPageProps {
  initialKey: string | null;
  clientId: string;
  storage: DeviceStorage;
  environment: LanEnvironment;
}

/** A device of the shop's network: pairing, then the till's screens over the LAN link. */
export function LanDisplayPage({ initialKey, clientId, storage, environment }: LanDisplayPageProps) {
  const [key, setKey] = useState(initialKey);
  const [zoom, setZoomState] = useState(() => readZoom(storage.read(ZOOM_STORAGE)));
  const [client, setClient] = useState<DisplayLanClient | null>(null);
  const [notice, setNotice] = useState(false);
  const [viewRun, setViewRun] = useState(0);
  const deviceTexts = displayTexts(browserLanguage());

  const setZoom = (percent: number) => {
    setZoomState(percent);
    storage.write(ZOOM_STORAGE, String(percent));
  };
  const zoomControl = <ZoomControl zoom={zoom} onZoom={setZoom} t={deviceTexts} />;

  useEffect(() => {
    if (!key) return;
    const link = createDisplayLanClient(key, clientId, environment);
    let downTimer: ReturnType<typeof setTimeout> | null = null;
    const stopState = link.onState((state) => {
      if (state === 'revoked') return setKey(null);
      if (state === 'down' && downTimer === null) {
        downTimer = setTimeout(() => {
          setNotice(true);
          // A fresh view underneath: it says hello again once the link is back.
          setViewRun((run) => run + 1);
        }, RECONNECTING_NOTICE_MS);
      }
      if (state === 'open' && downTimer !== null) {
        clearTimeout(downTimer);
        downTimer = null;
      }
    });
    const stopMessages = link.subscribe(() => setNotice(false));
    setClient(link);
    return () => {
      if (downTimer !== null) clearTimeout(downTimer);
      stopState();
      stopMessages();
      link.close();
      setClient(null);
      setNotice(false);
    };
  }, [key, clientId, environment]);

  if (!key) {
    return (
      <PairingKeypad
        t={deviceTexts}
        zoom={zoom}
        zoomControl={zoomControl}
        onPaired={(paired) => {
          storage.write(DISPLAY_KEY_STORAGE, paired);
          setKey(paired);
        }}
      />
    );
  }
  return (
    <>
      {client && <DisplayView key={viewRun} link={client} zoom={zoom} zoomControl={zoomControl} />}
      {notice && (
        <div className="cd-notice" role="status">
          <div className="cd-corner">{zoomControl}</div>
          <span className="cd-spinner" aria-hidden="true" />
          <div>{displayTexts(document.documentElement.lang || 'fr')('lan_reconnecting')}</div>
        </div>
      )}
    </>
  );
}
