import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAccountLanguageSync } from '../i18n/account-sync';
import { createTranslations, type ResourceLoader } from '../i18n/engine';
import type { Platform } from '../platform';
import { diagnostics } from '../services/diagnostics.service.ts';
import { BOOT_ORDER, bootContext, runBoot, type BootSteps } from './boot-sequence';
import { bootSteps } from './steps';

// The trees the boot renders stay mounted for the page's life; here they are taken down after
// each test, so that no render they scheduled runs once the test page is gone.
const mounted = vi.hoisted(() => [] as { unmount(): void }[]);
vi.mock('react-dom/client', async (importOriginal) => {
  const client = await importOriginal<typeof import('react-dom/client')>();
  return {
    ...client,
    createRoot: (...args: Parameters<typeof client.createRoot>) => {
      const root = client.createRoot(...args);
      mounted.push(root);
      return root;
    },
  };
});

function fakePlatform(answers: Record<string, unknown> = {}) {
  const rootHtmlAtReady: string[] = [];
  const invoke = vi.fn(async (command: string) => {
    if (command === 'frontend_ready') rootHtmlAtReady.push(document.getElementById('root')?.innerHTML ?? '');
    if (command in answers) return answers[command];
    throw new Error('NOT_IN_HOST');
  });
  const platform = { setting: 'desktop', name: 'linux', invoke, listen: vi.fn(), emitTo: vi.fn(), windowLabel: 'main' } as unknown as Platform;
  return { platform, invoke, rootHtmlAtReady };
}

async function boot({ saved, loader, answers }: { saved?: string; loader?: ResourceLoader; answers?: Record<string, unknown> } = {}) {
  localStorage.clear();
  if (saved) localStorage.setItem('caisse.language', saved);
  const translations = createTranslations(loader ?? (async (language) => Promise.reject(new Error(`no locale chunk for ${language}`))));
  const { platform, invoke, rootHtmlAtReady } = fakePlatform(answers);
  const context = bootContext({ platform, storage: localStorage, document, translations, accountLanguage: createAccountLanguageSync(() => {}) });
  await act(() => runBoot(bootSteps, context));
  return { context, invoke, rootHtmlAtReady, translations };
}

// The boot starts the till's background services (heartbeat, connectivity probe, ...): their
// timers are fake here and dropped after each test, and their requests never leave the page nor
// settle, so none updates a screen once the page is torn down.
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'setInterval'] });
  vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>(() => {})));
});

afterEach(() => {
  act(() => mounted.splice(0).forEach((root) => root.unmount()));
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

describe('boot', () => {
  it('renders the first screen, then sends frontend_ready once', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    const { invoke, rootHtmlAtReady } = await boot();
    expect(invoke.mock.calls.filter(([command]) => command === 'frontend_ready')).toHaveLength(1);
    expect(rootHtmlAtReady[0]).not.toBe('');
  });

  it('stops with "Root element not found" and never reports ready', async () => {
    const { platform, invoke } = fakePlatform();
    const context = bootContext({
      platform,
      storage: localStorage,
      document,
      translations: createTranslations(),
      accountLanguage: createAccountLanguageSync(() => {}),
    });
    expect(() => runBoot(bootSteps, context)).toThrow('Root element not found');
    await Promise.resolve();
    expect(invoke).not.toHaveBeenCalledWith('frontend_ready');
  });

  it('draws in French when the saved language fails to load', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    const { translations, invoke } = await boot({ saved: 'de' });
    expect(translations.i18n.language).toBe('fr');
    expect(document.getElementById('root')?.innerHTML).not.toBe('');
    expect(invoke).toHaveBeenCalledWith('frontend_ready');
  });

  it('starts in French for an unknown saved language without asking for it', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    const loader = vi.fn<ResourceLoader>();
    const { translations } = await boot({ saved: 'ru', loader });
    expect(loader).not.toHaveBeenCalled();
    expect(translations.i18n.language).toBe('fr');
  });

  it('starts in the saved language and saves later choices', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    const { translations } = await boot({ saved: 'nl', loader: async () => ({ legal: { loading: 'Laden…' } }) });
    expect(translations.i18n.language).toBe('nl');
    await act(() => translations.i18n.changeLanguage('fr'));
    expect(localStorage.getItem('caisse.language')).toBe('fr');
  });

  it.each([
    [{ 'plugin:app|version': '1.114.2' }, '1.114.2'],
    [{}, 'web'],
  ])('takes the version from the host (%j gives %s)', async (answers, version) => {
    document.body.innerHTML = '<div id="root"></div>';
    await boot({ answers });
    expect(diagnostics.context()?.version).toBe(version);
  });

  it('runs the registered steps in boot order and passes over empty slots', () => {
    const ran: string[] = [];
    const steps: BootSteps = Object.fromEntries(
      [...BOOT_ORDER].reverse().filter((_, index) => index % 2 === 0).map((name) => [name, () => void ran.push(name)]),
    );
    void runBoot(steps, bootContext({ platform: fakePlatform().platform, storage: localStorage, document, translations: createTranslations(), accountLanguage: createAccountLanguageSync(() => {}) }));
    expect(ran).toEqual(BOOT_ORDER.filter((name) => name in steps));
    expect(ran.length).toBeGreaterThan(3);
  });
});
