import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import '../i18n';
import { NOTHING_ON_THE_TILL, tillCalm } from '../boot/calm-state.ts';
import { useTillCalm } from '../shell/use-till-calm.ts';
import { BLANK_TICKET } from '../till/ticket/ticket-state.ts';
import { tillTicket } from '../till/ticket/till-ticket.ts';
import { updateRequired } from '../services/api.ts';
import { callService } from '../services/remote-call.ts';
import { ForcedUpdateDialog } from './ForcedUpdateDialog';
import { ForcedUpdateGate } from './ForcedUpdateGate';
import type { PendingUpdate } from './update-client.ts';
import { MANDATORY_RECHECK_MS, UpdateController } from './update-controller.ts';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  updateRequired.reset();
  tillTicket.replaceTicket(BLANK_TICKET);
  tillCalm.set(NOTHING_ON_THE_TILL);
});

describe('the forced update gate', () => {
  // The frame's side: what it publishes of the till's ticket.
  function FrameCalm() {
    useTillCalm({ signedIn: true, sessionEnded: false, rentalScreen: false });
    return null;
  }

  test('a 426 answered during a card payment shows the dialog only once the payment panel has closed', async () => {
    tillTicket.replaceTicket({ ...BLANK_TICKET, showPayment: true, paymentLines: [{ method: 'card', amountCents: 1290, terminalCapture: true }] });
    render(
      <>
        <FrameCalm />
        <ForcedUpdateGate />
      </>,
    );
    vi.stubGlobal('fetch', async () => new Response(JSON.stringify({ message: 'TILL_VERSION_UNSUPPORTED: 1.0.0' }), { status: 426 }));
    await expect(callService('/terminals')).rejects.toThrow();
    expect(updateRequired.get()).toBe(true);
    // The capture is recorded, the panel still open: the sale is still under way.
    act(() => tillTicket.setPaymentLines([{ method: 'card', amountCents: 1290 }]));
    expect(screen.queryByTestId('forced-update')).toBeNull();

    // The sale recorded, the panel closes on a fresh ticket.
    act(() => tillTicket.reset());
    expect((await screen.findByTestId('forced-update')).textContent).toContain('Mise à jour nécessaire');
  });
});

describe('the forced update dialog', () => {
  function fakeUpdater() {
    const answers: (() => Promise<PendingUpdate | null>)[] = [];
    const check = vi.fn(() => (answers.shift() ?? (async () => null))());
    const install = vi.fn(() => new Promise<void>(() => {}));
    const make = (options: object) => new UpdateController(options, { setting: 'desktop', check, installedVersion: async () => '1.114.0' });
    return { answers, check, install, make };
  }
  const offer = (install: PendingUpdate['install']): PendingUpdate => ({ version: '1.115.0', currentVersion: '1.114.0', notes: null, notesHistory: [], install });
  const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

  test('keeps checking 30 s after a failure and after nothing found, then installs at once whatever the ticket holds', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    tillCalm.set({ ticketCalm: false, paymentInFlight: false, tillBusy: false });
    const { answers, check, install, make } = fakeUpdater();
    answers.push(
      async () => {
        throw new Error('offline');
      },
      async () => null,
      async () => offer(install),
    );
    render(<ForcedUpdateDialog make={make} setting="desktop" />);
    await advance(0);
    expect(screen.getByTestId('forced-update-waiting').textContent).toBe('Impossible de joindre le serveur de mises à jour. Nouvel essai en cours.');
    expect(screen.queryByRole('button', { name: 'Fermer' })).toBeNull();

    await advance(MANDATORY_RECHECK_MS);
    expect(check).toHaveBeenCalledTimes(2);
    expect(screen.getByTestId('forced-update-waiting').textContent).toBe('La mise à jour est en cours de publication. La caisse réessaie toute seule.');

    await advance(MANDATORY_RECHECK_MS);
    expect(check).toHaveBeenCalledTimes(3);
    fireEvent.click(screen.getByTestId('forced-update-install'));
    await advance(0);
    expect(install).toHaveBeenCalledOnce();
    expect(screen.getByRole('heading').textContent).toBe('Installation en cours');
    await advance(MANDATORY_RECHECK_MS);
    expect(check).toHaveBeenCalledTimes(3);
  });

  test('the retry button checks again and waits while checking, still saying why the last check failed', async () => {
    const { answers, check, make } = fakeUpdater();
    let answer!: (value: null) => void;
    answers.push(
      async () => {
        throw new Error('offline');
      },
      () => new Promise((resolve) => (answer = resolve)),
    );
    render(<ForcedUpdateDialog make={make} setting="desktop" />);
    const retry = await screen.findByTestId('forced-update-retry');
    await vi.waitFor(() => expect(retry.hasAttribute('disabled')).toBe(false));
    fireEvent.click(retry);
    expect(check).toHaveBeenCalledTimes(2);
    expect(retry.hasAttribute('disabled')).toBe(true);
    expect(screen.getByTestId('forced-update-waiting').textContent).toContain('Impossible de joindre');
    await act(async () => answer(null));
    expect(retry.hasAttribute('disabled')).toBe(false);
    expect(screen.getByTestId('forced-update-waiting').textContent).toContain('en cours de publication');
  });

  test('on a mobile platform it points to the store', () => {
    render(<ForcedUpdateDialog make={fakeUpdater().make} setting="mobile" />);
    expect(screen.getByTestId('forced-update').textContent).toContain('boutique d’applications');
    expect(screen.queryByTestId('forced-update-retry')).toBeNull();
  });
});
