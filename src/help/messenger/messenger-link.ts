import type { MessengerConfig } from '@tarvo/caisse-core';
import type { MessengerIdentity, SupportMessenger } from './support-messenger.ts';

/** What the till tells the messenger about itself beside the service's config. */
export interface TillContext {
  language: string;
  device: string;
  appVersion?: string;
  register?: string;
}

interface Running {
  messenger: SupportMessenger;
  /** None for a visitor. */
  userId: string | null;
}

/**
 * The one messenger of the page: started for a signed-in user or a visitor, updated while the
 * same person stays, shut down (with its cookies) when it is switched off or left.
 */
export function createMessengerLink(deps: { messengerFor(appId: string): SupportMessenger | null; clearCookies(): void }) {
  let running: Running | null = null;
  let stopUnread: (() => void) | null = null;
  const listeners = new Set<() => void>();
  const changed = () => {
    for (const listener of [...listeners]) listener();
  };

  const begin = (messenger: SupportMessenger, userId: string | null) => {
    running = { messenger, userId };
    stopUnread = messenger.onUnreadCount(changed);
    changed();
  };

  const link = {
    /** The service's config for the signed-in user. */
    signedIn(config: MessengerConfig, till: TillContext): void {
      const messenger = config.enabled ? deps.messengerFor(config.app_id) : null;
      if (!messenger || !config.user_id || !config.user_jwt) {
        link.leave();
        return;
      }
      const identity: MessengerIdentity = {
        userId: config.user_id,
        userToken: config.user_jwt,
        name: config.name ?? '',
        company: config.company ?? '',
        attributes: {
          caisse_role: config.caisse_role ?? '',
          caisse_device: till.device,
          ...(till.appVersion ? { caisse_app_version: till.appVersion } : {}),
          ...(till.register ? { caisse_register: till.register } : {}),
        },
      };
      if (running?.messenger === messenger && running.userId === identity.userId) {
        messenger.update({ identity, language: till.language });
        return;
      }
      // Another person's conversation must not carry over: the previous one goes with its cookies.
      if (running) link.leave();
      messenger.start({ appId: config.app_id, region: config.region, language: till.language, identity });
      begin(messenger, identity.userId);
    },

    /** The public config, for someone not signed in; answers the messenger when it started. */
    visitor(config: Pick<MessengerConfig, 'enabled' | 'app_id' | 'region'>, language: string): SupportMessenger | null {
      const messenger = config.enabled ? deps.messengerFor(config.app_id) : null;
      if (!messenger) return null;
      if (running?.messenger !== messenger || running.userId !== null) {
        if (running) link.leave();
        messenger.start({ appId: config.app_id, region: config.region, language, identity: null });
        begin(messenger, null);
      }
      return messenger;
    },

    language(language: string): void {
      running?.messenger.update({ language });
    },

    active: (): SupportMessenger | null => running?.messenger ?? null,
    unreadCount: (): number => running?.messenger.unreadCount() ?? 0,

    leave(): void {
      if (running) {
        stopUnread?.();
        stopUnread = null;
        running.messenger.shutdown();
        running = null;
        changed();
      }
      deps.clearCookies();
    },

    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return link;
}

export type MessengerLink = ReturnType<typeof createMessengerLink>;
