import { describe, expect, test } from 'vitest';
import { messengerCookieDeletions } from './support-messenger.ts';

describe("the messenger's cookies on leaving", () => {
  test.for<[string, string, string, string[]]>([
    ['only its own, for the host and its domain', 'intercom-session-abc=1; jwt=x; intercom-id-abc=2', 'till.shop.example', [
      'intercom-session-abc=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/',
      'intercom-session-abc=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/; domain=till.shop.example',
      'intercom-session-abc=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/; domain=.shop.example',
      'intercom-id-abc=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/',
      'intercom-id-abc=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/; domain=till.shop.example',
      'intercom-id-abc=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/; domain=.shop.example',
    ]],
    ['a single-label host has no domain beyond itself', 'intercom-device-x=3', 'localhost', [
      'intercom-device-x=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/',
      'intercom-device-x=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/; domain=localhost',
    ]],
    ['none of its cookies: nothing to write', 'jwt=x; theme=dark', 'till.shop.example', []],
  ])('%s', ([, cookies, host, expected]) => {
    expect(messengerCookieDeletions(cookies, host)).toEqual(expected);
  });
});
