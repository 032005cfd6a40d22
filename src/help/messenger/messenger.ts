import type { MessengerConfig } from '@tarvo/caisse-core';
import { translations } from '../../i18n';
import { callService } from '../../services/remote-call.ts';
import { createMessengerLink } from './messenger-link.ts';
import { createScriptedMessenger, SCRIPTED_APP_ID } from './scripted-messenger.ts';
import { clearMessengerCookies, type SupportMessenger } from './support-messenger.ts';

/** The public config waits this long; a visitor is sent to the mail client without it. */
const PUBLIC_CONFIG_TIMEOUT_MS = 4000;

let scripted: SupportMessenger | null = null;

/**
 * The messenger this build holds for an app id: the scripted one, for the stand-in's; the real
 * messenger's widget is not part of this build, so any other app id has none.
 */
function messengerFor(appId: string): SupportMessenger | null {
  if (appId !== SCRIPTED_APP_ID) return null;
  return (scripted ??= createScriptedMessenger((key, values) => translations.i18n.t(key, values)));
}

/** The page's one messenger. */
export const messengerLink = createMessengerLink({ messengerFor, clearCookies: clearMessengerCookies });

export const fetchMessengerConfig = () => callService<MessengerConfig>('/support/messenger', { method: 'POST' });

export const fetchPublicMessengerConfig = () =>
  callService<Pick<MessengerConfig, 'enabled' | 'app_id' | 'region'>>('/support/messenger-public', { bearer: null, timeoutMs: PUBLIC_CONFIG_TIMEOUT_MS });
