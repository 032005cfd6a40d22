import { useEffect, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { apiBase } from '../services/api-base.ts';
import { connectivity, probeHealth, type ConnectivityMonitor } from '../services/connectivity.service.ts';
import './ConnectivityIndicator.css';

/**
 * The top bar's connection state: nothing while online, a pulsing dot with "offline" while the
 * service cannot be reached, a check mark for a moment once it is back. While shown it lends
 * the monitor its health probe.
 */
export function ConnectivityIndicator({ monitor = connectivity }: { monitor?: ConnectivityMonitor }) {
  const { t } = useTranslation();
  const state = useSyncExternalStore(monitor.subscribe, monitor.state);

  useEffect(() => {
    monitor.setProbe(() => probeHealth(apiBase));
    return () => monitor.setProbe(null);
  }, [monitor]);

  if (state === 'offline') {
    return (
      <span className="connectivity connectivity--offline" role="status" aria-label={t('connectivity.offline')}>
        <span className="connectivity__dot" aria-hidden="true" />
        <span aria-hidden="true">{t('connectivity.offline_short')}</span>
      </span>
    );
  }
  if (state === 'back') {
    return (
      <span className="connectivity connectivity--back" role="status">
        <span className="connectivity__check" aria-hidden="true">
          ✓
        </span>
        {t('connectivity.back')}
      </span>
    );
  }
  return <span className="connectivity connectivity--online" role="status" />;
}
