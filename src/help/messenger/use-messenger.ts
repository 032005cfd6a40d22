import { useQuery } from '@tanstack/react-query';
import { useEffect, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { platform } from '../../platform';
import { diagnostics, UNKNOWN_VERSION } from '../../services/diagnostics.service.ts';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import { storageKeys } from '../../services/stored-identity.ts';
import { readStored } from '../../services/web-storage.ts';
import { fetchMessengerConfig, messengerLink } from './messenger.ts';

const SIX_HOURS_MS = 6 * 3600_000;

/** The running messenger's unread count; none while no messenger runs. */
export const useMessengerUnread = () => useSyncExternalStore(messengerLink.subscribe, messengerLink.unreadCount);
/** The running messenger, or null. */
export const useActiveMessenger = () => useSyncExternalStore(messengerLink.subscribe, messengerLink.active);

/**
 * The messenger of the signed-in user, for as long as the frame shows: its config read every six
 * hours (in the background too, never for a window regaining focus), the messenger started,
 * updated or shut down to match, and shut down when the frame goes.
 */
export function useSignedInMessenger(): void {
  const { token } = useSession();
  const { i18n } = useTranslation();
  const config = useQuery({
    queryKey: queryKey('supportMessenger', token),
    queryFn: fetchMessengerConfig,
    enabled: token !== null,
    staleTime: SIX_HOURS_MS,
    refetchInterval: SIX_HOURS_MS,
    refetchIntervalInBackground: true,
    refetchOnWindowFocus: false,
  });
  useEffect(() => {
    if (!token) {
      messengerLink.leave();
      return;
    }
    if (!config.data) return;
    // Both are known once the till has started and adopted its register.
    const version = diagnostics.context()?.version;
    const register = readStored('local', storageKeys.registerLabel);
    messengerLink.signedIn(config.data, {
      language: i18n.language,
      device: platform.name,
      ...(version && version !== UNKNOWN_VERSION ? { appVersion: version } : {}),
      ...(register ? { register } : {}),
    });
  }, [token, config.data, i18n.language]);
  useEffect(() => () => messengerLink.leave(), []);
}
