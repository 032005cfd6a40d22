import type { MessengerConfig } from '@tarvo/caisse-core';
import { describe, expect, test } from 'vitest';
import { createMessengerLink } from './messenger-link.ts';
import type { SupportMessenger } from './support-messenger.ts';

/** A messenger that writes down what it is told. */
function recordingMessenger() {
  const calls: string[] = [];
  let unread = 0;
  const listeners = new Set<(count: number) => void>();
  const messenger: SupportMessenger = {
    start: (settings) => calls.push(`start ${settings.identity?.userId ?? 'visitor'} ${settings.language} ${settings.region}`),
    update: (changes) => calls.push(`update ${changes.identity?.userId ?? '-'} ${changes.language ?? '-'}`),
    show: () => calls.push('show'),
    shutdown: () => calls.push('shutdown'),
    unreadCount: () => unread,
    onUnreadCount(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  const receive = (count: number) => {
    unread = count;
    for (const listener of listeners) listener(count);
  };
  return { messenger, calls, receive };
}

function setUp() {
  const recording = recordingMessenger();
  let cookieClears = 0;
  const link = createMessengerLink({ messengerFor: (appId) => (appId === 'scripted' ? recording.messenger : null), clearCookies: () => (cookieClears += 1) });
  return { ...recording, link, cookieClears: () => cookieClears };
}

const config = (fields: Partial<MessengerConfig> = {}): MessengerConfig => ({
  enabled: true, app_id: 'scripted', region: 'eu', user_jwt: 'signed', name: 'Léa Martin', company: 'Cycles', caisse_role: 'operator', user_id: 'u1', ...fields,
});
const till = { language: 'fr', device: 'linux', appVersion: '1.114.0', register: 'Comptoir' };

describe('the messenger for a signed-in user', () => {
  test('started once, updated for the same user, restarted for another', () => {
    const { link, calls } = setUp();
    link.signedIn(config(), till);
    link.signedIn(config(), { ...till, language: 'de' });
    link.signedIn(config({ user_id: 'u2' }), till);
    expect(calls).toEqual(['start u1 fr eu', 'update u1 de', 'shutdown', 'start u2 fr eu']);
  });

  test.for<[string, Partial<MessengerConfig>]>([
    ['switched off', { enabled: false }],
    ['an app this build has no messenger for', { app_id: 'elsewhere' }],
  ])('%s: shut down and its cookies deleted', ([, fields]) => {
    const { link, calls, cookieClears } = setUp();
    link.signedIn(config(), till);
    link.signedIn(config(fields), till);
    expect(calls).toEqual(['start u1 fr eu', 'shutdown']);
    expect(cookieClears()).toBe(1);
    expect(link.active()).toBeNull();
  });

  test('its unread count is followed while it runs, and drops to none when it goes', () => {
    const { link, receive } = setUp();
    const seen: number[] = [];
    link.subscribe(() => seen.push(link.unreadCount()));
    link.signedIn(config(), till);
    receive(2);
    link.leave();
    receive(5);
    expect(seen).toEqual([0, 2, 0]);
  });
});

describe('the messenger for a visitor', () => {
  test('starts without identity, follows the language, and leaves with its cookies', () => {
    const { link, calls, cookieClears } = setUp();
    expect(link.visitor({ enabled: true, app_id: 'scripted', region: 'us' }, 'fr')).not.toBeNull();
    expect(link.visitor({ enabled: true, app_id: 'scripted', region: 'us' }, 'fr')).not.toBeNull();
    link.language('it');
    link.leave();
    expect(calls).toEqual(['start visitor fr us', 'update - it', 'shutdown']);
    expect(cookieClears()).toBe(1);
  });

  test('switched off: nothing starts', () => {
    const { link, calls } = setUp();
    expect(link.visitor({ enabled: false, app_id: '', region: 'eu' }, 'fr')).toBeNull();
    expect(calls).toEqual([]);
  });
});
