import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import '../i18n';
import { updateCheckRequested } from '../services/use-realtime.ts';
import { CHECK_EVERY_MS, CHECK_SPACING_MS } from './quiet-checks.ts';
import { SNOOZE_KEY } from './snooze.ts';
import type { InstallProgress, PendingUpdate } from './update-client.ts';
import { UpdateController } from './update-controller.ts';
import { UpdatePrompt } from './UpdatePrompt';
import { useUpdatePrompt, type PromptInputs } from './use-update-prompt.ts';

// A fake updater: it offers `offered` (none when null); an install reports 30 % and stays in flight.
function fakeUpdater() {
  const updater = {
    offered: null as string | null,
    install: vi.fn((_onProgress: (progress: InstallProgress) => void) => new Promise<void>(() => {})),
    check: vi.fn(async (): Promise<PendingUpdate | null> => {
      if (updater.offered === null) return null;
      return {
        version: updater.offered,
        currentVersion: '1.114.0',
        notes: '• Caisse : plus rapide',
        notesHistory: [],
        install: (onProgress) => {
          onProgress(30);
          return updater.install(onProgress);
        },
      };
    }),
  };
  const make = (options: object) => new UpdateController(options, { setting: 'desktop', check: updater.check, installedVersion: async () => '1.114.0' });
  return { updater, make };
}

// The frame's wiring: the top bar's badge and the prompt.
function Frame({ inputs, make }: { inputs: PromptInputs; make: ReturnType<typeof fakeUpdater>['make'] }) {
  const prompt = useUpdatePrompt(inputs, make);
  return (
    <>
      {prompt.openFromBadge && (
        <button type="button" onClick={prompt.openFromBadge}>
          badge
        </button>
      )}
      <UpdatePrompt prompt={prompt} />
    </>
  );
}

const idle: PromptInputs = { signedIn: true, ticketCalm: true, blocked: false };
const selling: PromptInputs = { ...idle, ticketCalm: false };

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const promptShown = () => screen.queryByTestId('update-prompt') !== null;
const badgeShown = () => screen.queryByRole('button', { name: 'badge' }) !== null;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(new Date('2026-12-27T10:00:00'));
  localStorage.removeItem(SNOOZE_KEY);
});
afterEach(() => vi.useRealTimers());

describe('the update prompt', () => {
  test('a version found during a sale shows the badge only; the prompt opens by itself once the ticket is empty', async () => {
    const { updater, make } = fakeUpdater();
    updater.offered = '1.115.0';
    const view = render(<Frame inputs={selling} make={make} />);
    await settle();
    expect([promptShown(), badgeShown()]).toEqual([false, true]);

    view.rerender(<Frame inputs={idle} make={make} />);
    expect([promptShown(), badgeShown()]).toEqual([true, false]);
    expect(screen.getByText('La version 1.115.0 est disponible. Vous utilisez la 1.114.0.')).toBeTruthy();
  });

  test('the badge opens the prompt during a sale, where installing is refused until the ticket is calm', async () => {
    const { updater, make } = fakeUpdater();
    updater.offered = '1.115.0';
    const view = render(<Frame inputs={selling} make={make} />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'badge' }));
    expect(promptShown()).toBe(true);

    fireEvent.click(screen.getByTestId('update-install'));
    expect(updater.install).not.toHaveBeenCalled();
    expect(screen.getByTestId('update-install-blocked').textContent).toBe('Terminez ou videz le ticket en cours pour installer.');

    view.rerender(<Frame inputs={idle} make={make} />);
    expect(screen.queryByTestId('update-install-blocked')).toBeNull();
    fireEvent.click(screen.getByTestId('update-install'));
    await settle();
    expect(updater.install).toHaveBeenCalledOnce();
    expect(screen.getByTestId('update-progress').textContent).toContain('30 %');
  });

  test('"Plus tard" at 10:00 holds the prompt back until 14:00 with the badge kept; a newer version opens at once', async () => {
    const { updater, make } = fakeUpdater();
    updater.offered = '1.115.0';
    render(<Frame inputs={idle} make={make} />);
    await settle();
    fireEvent.click(screen.getByTestId('update-later'));
    expect([promptShown(), badgeShown()]).toEqual([false, true]);
    expect(JSON.parse(localStorage.getItem(SNOOZE_KEY)!)).toEqual({ version: '1.115.0', until: new Date('2026-12-27T14:00:00').getTime() });

    await advance(4 * 60 * 60 * 1000 - 60_000); // 13:59
    expect([promptShown(), badgeShown()]).toEqual([false, true]);
    await advance(60_000); // 14:00: the snooze is read again and has ended
    expect(promptShown()).toBe(true);

    fireEvent.click(screen.getByTestId('update-later'));
    updater.offered = '1.116.0';
    act(() => updateCheckRequested.emit());
    await settle();
    expect(promptShown()).toBe(true);
    expect(screen.getByText('La version 1.116.0 est disponible. Vous utilisez la 1.114.0.')).toBeTruthy();
  });

  test('a snooze kept from before the page loaded holds only until its end, judged when the version is found', async () => {
    localStorage.setItem(SNOOZE_KEY, JSON.stringify({ version: '1.115.0', until: new Date('2026-12-27T11:00:00').getTime() }));
    const { updater, make } = fakeUpdater();
    render(<Frame inputs={idle} make={make} />);
    await settle();
    await advance(2 * 60 * 60 * 1000); // 12:00, long after the snooze ended
    updater.offered = '1.115.0';
    act(() => updateCheckRequested.emit());
    await settle();
    expect(promptShown()).toBe(true);
  });

  test('closing the prompt snoozes as "Plus tard" does', async () => {
    const { updater, make } = fakeUpdater();
    updater.offered = '1.115.0';
    render(<Frame inputs={idle} make={make} />);
    await settle();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect([promptShown(), badgeShown()]).toEqual([false, true]);
    expect(JSON.parse(localStorage.getItem(SNOOZE_KEY)!).version).toBe('1.115.0');
  });

  test('while installing the prompt cannot be closed and stays open whatever the ticket becomes', async () => {
    const { updater, make } = fakeUpdater();
    updater.offered = '1.115.0';
    const view = render(<Frame inputs={idle} make={make} />);
    await settle();
    fireEvent.click(screen.getByTestId('update-install'));
    await settle();
    expect(screen.getByRole('heading').textContent).toBe('Installation en cours');
    expect(screen.queryByTestId('update-later')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Fermer' })).toBeNull();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    view.rerender(<Frame inputs={{ ...selling, blocked: true }} make={make} />);
    expect(promptShown()).toBe(true);
    expect(localStorage.getItem(SNOOZE_KEY)).toBeNull();
  });

  test.for([
    { name: 'blocked', inputs: { ...idle, blocked: true } },
    { name: 'signed out', inputs: { ...idle, signedIn: false } },
  ])('$name: neither prompt nor badge', async ({ inputs }) => {
    const { updater, make } = fakeUpdater();
    updater.offered = '1.115.0';
    render(<Frame inputs={inputs} make={make} />);
    await settle();
    expect([promptShown(), badgeShown()]).toEqual([false, false]);
  });
});

describe('background checks', () => {
  test('one at once, then every 6 hours; none while signed out', async () => {
    const { updater, make } = fakeUpdater();
    const view = render(<Frame inputs={{ ...idle, signedIn: false }} make={make} />);
    await advance(CHECK_EVERY_MS);
    expect(updater.check).not.toHaveBeenCalled();
    view.rerender(<Frame inputs={idle} make={make} />);
    await settle();
    expect(updater.check).toHaveBeenCalledTimes(1);
    await advance(CHECK_EVERY_MS);
    expect(updater.check).toHaveBeenCalledTimes(2);
  });

  test('two pushes within 30 s of the last check give one check, at the end of those 30 s', async () => {
    const { updater, make } = fakeUpdater();
    render(<Frame inputs={idle} make={make} />);
    await settle();
    expect(updater.check).toHaveBeenCalledTimes(1);
    await advance(10_000);
    act(() => updateCheckRequested.emit());
    await advance(10_000);
    act(() => updateCheckRequested.emit());
    await advance(CHECK_SPACING_MS - 20_000 - 1);
    expect(updater.check).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(updater.check).toHaveBeenCalledTimes(2);
    // Past the spacing, a push checks at once.
    await advance(CHECK_SPACING_MS);
    act(() => updateCheckRequested.emit());
    await settle();
    expect(updater.check).toHaveBeenCalledTimes(3);
  });
});
