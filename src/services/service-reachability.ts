import { useEffect, useState } from 'react';
import { apiBase } from './api-base.ts';
import { probeHealth } from './connectivity.service.ts';

export type Reachability = 'checking' | 'reachable' | 'unreachable';

const CHECK_EVERY_MS = 15_000;

/**
 * For the sign-in screens, apart from the connectivity monitor: whether the service answers
 * `/health`, asked at once and every 15 seconds.
 */
export function useServiceReachability(probe: () => Promise<boolean> = () => probeHealth(apiBase)): Reachability {
  const [reachability, setReachability] = useState<Reachability>('checking');
  useEffect(() => {
    let live = true;
    const check = () => {
      probe().then(
        (reachable) => live && setReachability(reachable ? 'reachable' : 'unreachable'),
        () => live && setReachability('unreachable'),
      );
    };
    check();
    const timer = setInterval(check, CHECK_EVERY_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [probe]);
  return reachability;
}

/** The sign-in screens' text for each state. */
export const reachabilityKeys: Record<Reachability, string> = {
  checking: 'auth.server_checking',
  reachable: 'auth.server_reachable',
  unreachable: 'auth.server_unreachable',
};
