import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import '../i18n';
import { NOTHING_ON_THE_TILL, tillCalm } from '../boot/calm-state.ts';
import { installRunning } from './install-running.ts';
import type { PendingUpdate } from './update-client.ts';
import { UpdateController } from './update-controller.ts';
import { UpdatesSection } from './UpdatesSection';

const HISTORY = { versions: [{ version: '1.114.0', date: '2026-12-01', notes: '• Tickets : plus rapides', details: 'Le détail' }, { version: '1.113.0', date: '2026-11-01', notes: '• Caisse : revue' }] };

function page(answer: () => Promise<PendingUpdate | null>) {
  const check = vi.fn(answer);
  const make = (options: object) => new UpdateController(options, { setting: 'desktop', check, installedVersion: async () => '1.114.0' });
  vi.stubGlobal('fetch', async () => new Response(JSON.stringify(HISTORY), { status: 200 }));
  render(
    <QueryClientProvider client={new QueryClient()}>
      <UpdatesSection make={make} setting="desktop" />
    </QueryClientProvider>,
  );
  return check;
}

const install = vi.fn(() => new Promise<void>(() => {}));
const offer: PendingUpdate = { version: '1.115.0', currentVersion: '1.114.0', notes: null, notesHistory: [], install };

afterEach(() => {
  vi.unstubAllGlobals();
  install.mockClear();
  tillCalm.set(NOTHING_ON_THE_TILL);
  installRunning.set(false);
});

describe('the Updates page', () => {
  test('shows the installed version and the published versions; checks only on request', async () => {
    const check = page(async () => null);
    expect((await screen.findByTestId('update-installed-version')).textContent).toBe('1.114.0 · Build dev');
    expect(check).not.toHaveBeenCalled();
    const history = await screen.findByTestId('update-history');
    expect(history.textContent).toContain('Versions précédentes');
    expect(history.textContent).toContain('1.113.0');
    fireEvent.click(screen.getByTestId('update-check'));
    expect((await screen.findByTestId('update-up-to-date')).textContent).toBe('L’application est à jour.');
  });

  test('a check that fails says the server cannot be reached; the button waits while checking', async () => {
    let fail!: (error: Error) => void;
    page(() => new Promise((_, reject) => (fail = reject)));
    fireEvent.click(screen.getByTestId('update-check'));
    expect(screen.getByTestId('update-check').textContent).toBe('Vérification…');
    expect(screen.getByTestId('update-check').hasAttribute('disabled')).toBe(true);
    await act(async () => fail(new Error('offline')));
    expect(screen.getByTestId('update-check-error').textContent).toBe('Impossible de contacter le serveur de mise à jour. Vérifiez votre connexion internet.');
  });

  test.for([
    { name: 'a line on the ticket', calm: { ticketCalm: false, paymentInFlight: false, tillBusy: false } },
    { name: 'the till busy', calm: { ticketCalm: true, paymentInFlight: false, tillBusy: true } },
  ])('installing is refused with $name, allowed once calm, and reported to the shell', async ({ calm }) => {
    tillCalm.set(calm);
    page(async () => offer);
    fireEvent.click(screen.getByTestId('update-check'));
    fireEvent.click(await screen.findByTestId('update-page-install'));
    expect(install).not.toHaveBeenCalled();
    expect(screen.getByText('Terminez ou videz le ticket en cours pour installer.')).toBeTruthy();

    act(() => tillCalm.set(NOTHING_ON_THE_TILL));
    fireEvent.click(screen.getByTestId('update-page-install'));
    await act(async () => {});
    expect(install).toHaveBeenCalledOnce();
    expect(screen.getByTestId('update-progress')).toBeTruthy();
    expect(installRunning.get()).toBe(true);
    expect(screen.getByTestId('update-check').hasAttribute('disabled')).toBe(true);
  });
});
