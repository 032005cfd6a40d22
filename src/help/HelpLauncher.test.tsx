import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { serveFrom } from '../testing/service-address.ts';
import { startLoopbackService, type PlannedAnswer } from '../testing/loopback-service.ts';

const opened = vi.hoisted(() => ({ urls: [] as string[], fail: false }));
vi.mock('../documents/document.service.ts', () => ({
  openExternal: async (url: string) => {
    opened.urls.push(url);
    if (opened.fail) throw new Error('NO_MAIL_CLIENT');
  },
}));

await import('../i18n');
const { HelpLauncher } = await import('./HelpLauncher');
const { currentToasts } = await import('../components/toast/toast-store.ts');

let plan: PlannedAnswer = { status: 200, body: { enabled: false, app_id: '', region: 'eu' } };
let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  service = await startLoopbackService(() => plan);
  serveFrom(service.url);
});
afterAll(() => service.close());
beforeEach(() => {
  service.arrived.length = 0;
  opened.urls = [];
  opened.fail = false;
});

const press = () => fireEvent.click(screen.getByTestId('help-launcher'));

test.for<[string, PlannedAnswer]>([
  ['the messenger is off', { status: 200, body: { enabled: false, app_id: '', region: 'eu' } }],
  ['the service fails', { status: 500, body: { message: 'INTERNAL' } }],
  ['the messenger is one this build does not hold', { status: 200, body: { enabled: true, app_id: 'elsewhere', region: 'eu' } }],
])('%s: the mail client opens towards the support address, asked without a token', async ([, answer]) => {
  plan = answer;
  render(<HelpLauncher />);
  press();
  await waitFor(() => expect(opened.urls).toEqual(['mailto:support@tarvo.test']));
  expect(service.arrived.map((request) => [request.path, request.authorization])).toEqual([['GET /support/messenger-public', undefined]]);
});

test('the mail client failing: a warning names the address for 20 seconds', async () => {
  plan = { status: 200, body: { enabled: false, app_id: '', region: 'eu' } };
  opened.fail = true;
  render(<HelpLauncher />);
  press();
  await waitFor(() => expect(currentToasts().some((toast) => toast.testId === 'help-mail-failed')).toBe(true));
  const toast = currentToasts().find((shown) => shown.testId === 'help-mail-failed')!;
  expect([toast.message, toast.tone, toast.durationMs]).toEqual(["La messagerie n’a pas pu s’ouvrir. Écrivez-nous à support@tarvo.test.", 'warning', 20_000]);
});

test('the messenger on: it opens for a visitor, follows the language, and goes with the launcher, cookies and all', async () => {
  plan = { status: 200, body: { enabled: true, app_id: 'scripted', region: 'eu' } };
  document.cookie = 'intercom-session-x=abc; path=/';
  document.cookie = 'kept=1; path=/';
  const view = render(<HelpLauncher />);
  press();
  const panel = await screen.findByTestId('scripted-messenger');
  expect(panel.textContent).toContain('Bonjour visiteur');
  expect(opened.urls).toEqual([]);
  const { translations } = await import('../i18n');
  await act(() => translations.changeLanguage('en'));
  await waitFor(() => expect(screen.getByTestId('scripted-messenger').getAttribute('lang')).toBe('en'));
  view.unmount();
  expect(screen.queryByTestId('scripted-messenger')).toBeNull();
  expect(document.cookie).toBe('kept=1');
  await act(() => translations.changeLanguage('fr'));
});
