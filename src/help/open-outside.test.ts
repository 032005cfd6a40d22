import type { TFunction } from 'i18next';
import { beforeEach, describe, expect, test, vi } from 'vitest';

const opener = vi.hoisted(() => ({ urls: [] as string[], fail: false }));
vi.mock('../documents/document.service.ts', () => ({
  openExternal: async (url: string) => {
    opener.urls.push(url);
    if (opener.fail) throw new Error('OPENER_FAILED');
  },
}));

const { translations } = await import('../i18n');
const { openHelpLink } = await import('./open-outside.ts');
const { currentToasts, dismissToast } = await import('../components/toast/toast-store.ts');
const t = translations.i18n.t.bind(translations.i18n) as TFunction;

beforeEach(() => {
  opener.urls = [];
  opener.fail = false;
  for (const toast of currentToasts()) dismissToast(toast.id);
});

describe("an article's link", () => {
  test.for<[string, string[]]>([
    ['https://help.tarvo.test/securite?from=till', ['https://help.tarvo.test/securite?from=till']],
    ['mailto:assistance@tarvo.test?subject=Aide', ['mailto:assistance@tarvo.test?subject=Aide']],
    ['javascript:alert(1)', []],
    ['file:///etc/passwd', []],
  ])('%s goes to the opener only when it is a web or mail address', async ([href, opened]) => {
    await openHelpLink(href, t);
    expect(opener.urls).toEqual(opened);
  });

  test.for<[string, string]>([
    ['https://help.tarvo.test/securite?from=till', 'Le lien n’a pas pu s’ouvrir : https://help.tarvo.test/securite'],
    ['mailto:assistance@tarvo.test?subject=Aide', 'Le lien n’a pas pu s’ouvrir : assistance@tarvo.test'],
  ])('failing to open %s warns for 20 seconds with the address alone', async ([href, message]) => {
    opener.fail = true;
    await openHelpLink(href, t);
    expect(currentToasts().map((toast) => [toast.message, toast.tone, toast.durationMs])).toEqual([[message, 'warning', 20_000]]);
  });
});
