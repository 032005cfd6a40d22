import { Blob as PlatformBlob } from 'node:buffer';
import { QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import type { ArrivedRequest, PlannedAnswer } from '../testing/loopback-service.ts';
import type { AccountantSettings, StagedFile } from './accountant.api.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { ToastProvider } = await import('../components');
const { default: AccountantSendDialog } = await import('./AccountantSendDialog');

const staged: StagedFile = { id: 'st1', file_name: 'export-fec.txt', file_size: 2_450_000, delivery: 'attachment', compressed: true, link_expires_at: null };
const settingsOf = (...addresses: [string, boolean][]): AccountantSettings => ({ addresses: addresses.map(([address, undeliverable]) => ({ address, undeliverable })), software: null });

let plans: Record<string, PlannedAnswer | PlannedAnswer[]> = {};
const service = serveLoopbackForFile((request: ArrivedRequest) => {
  const plan = plans[request.path];
  return (Array.isArray(plan) ? (plan.length > 1 ? plan.shift() : plan[0]) : plan) ?? { status: 404 };
});
beforeAll(async () => {
  // The platform's own form, which its fetch can send (the document emulation's cannot).
  vi.stubGlobal('FormData', (await new Response('', { headers: { 'Content-Type': 'application/x-www-form-urlencoded' } }).formData()).constructor);
});
afterAll(() => vi.unstubAllGlobals());
beforeEach(() => {
  plans = {
    'GET /users/me': { status: 200, body: { id: 'owner', role: 'owner', locale: 'fr' } },
    'GET /establishments/me/accountant': { status: 200, body: settingsOf(['compta@cabinet.fr', false]) },
    'POST /accountant-sends/stage': { status: 201, body: staged },
    'POST /accountant-sends/st1/preview': { status: 200, body: { subject: 'Boutique — export-fec.zip', html: '<p>Bonjour</p>' } },
  };
});

const arrivedAt = (path: string) => service.arrived.filter((request) => request.path === path);
const file = { name: 'export-fec.txt', blob: new PlatformBlob(['JournalCode\tJournalLib\r\n']) as unknown as Blob };

function openDialog() {
  const onClose = vi.fn();
  const client = testQueryClient();
  render(
    <StrictMode>
      <QueryClientProvider client={client}>
        <ToastProvider>
          <AccountantSendDialog file={file} onClose={onClose} />
        </ToastProvider>
      </QueryClientProvider>
    </StrictMode>,
  );
  return onClose;
}
const submit = () => screen.getByTestId('accountant-send-submit') as HTMLButtonElement;

describe('the phases', () => {
  test('a file is staged once, shown with its size and how it travels, to the deliverable addresses', async () => {
    plans['GET /establishments/me/accountant'] = { status: 200, body: settingsOf(['compta@cabinet.fr', false], ['paie@cabinet.fr', true]) };
    plans['POST /accountant-sends/stage'] = { status: 201, body: staged, delayMs: 150 };
    openDialog();
    expect((await screen.findAllByText('Préparation du fichier…')).length).toBeGreaterThan(0);
    expect(submit().disabled).toBe(true);
    const card = await screen.findByTestId('accountant-send-file');
    expect(card.textContent).toContain('export-fec.txt');
    expect(card.textContent).toContain('2,5 MB');
    expect(card.textContent).toContain('Compressé en .zip pour tenir dans un e-mail.');
    expect(screen.getByTestId('accountant-send-recipients').textContent).toContain('compta@cabinet.fr');
    expect(screen.getByTestId('accountant-send-recipients').textContent).not.toContain('paie@cabinet.fr');
    expect(screen.getByTestId('accountant-send-skipped').textContent).toContain('paie@cabinet.fr');
    expect(submit().disabled).toBe(false);
    expect(arrivedAt('POST /accountant-sends/stage')).toHaveLength(1);
    expect(arrivedAt('POST /accountant-sends/stage')[0]!.body).toContain('filename="export-fec.txt"');
  });

  test('a file too large for a mail goes as a link, named with its last day', async () => {
    plans['POST /accountant-sends/stage'] = { status: 201, body: { ...staged, file_size: 640, delivery: 'link', compressed: false, link_expires_at: '2027-01-03T12:00:00Z' } };
    openDialog();
    const card = await screen.findByTestId('accountant-send-file');
    expect(card.textContent).toContain('640 B');
    expect(card.textContent).toContain('le comptable recevra un lien valable jusqu’au 3 janvier 2027');
  });

  test('a failed staging is retried in place', async () => {
    plans['POST /accountant-sends/stage'] = [{ status: 503, body: { message: 'UNAVAILABLE' } }, { status: 201, body: staged }];
    openDialog();
    expect((await screen.findByTestId('accountant-send-stage-failed')).textContent).toContain('Le fichier n’a pas pu être préparé.');
    fireEvent.click(screen.getByTestId('accountant-send-retry'));
    await screen.findByTestId('accountant-send-file');
    expect(arrivedAt('POST /accountant-sends/stage')).toHaveLength(2);
  });

  test.each([
    ['no address', settingsOf(), 'accountant-send-no_address'],
    ['only undeliverable addresses', settingsOf(['compta@cabinet.fr', true]), 'accountant-send-all_undeliverable'],
  ])('with %s the owner is sent to mend them, another user told who may', async (_, settings, notice) => {
    plans['GET /establishments/me/accountant'] = { status: 200, body: settings };
    openDialog();
    await screen.findByTestId(notice);
    expect(screen.getByTestId('accountant-send-fix').textContent).toBe('Corriger les adresses');
    expect(submit().disabled).toBe(true);
  });

  test('a user who is not the owner reads that only the owner mends the addresses', async () => {
    plans['GET /users/me'] = { status: 200, body: { id: 'op', role: 'operator', locale: 'fr' } };
    plans['GET /establishments/me/accountant'] = { status: 200, body: settingsOf() };
    openDialog();
    expect((await screen.findByTestId('accountant-send-owner-only')).textContent).toBe('Seul le propriétaire peut modifier ces adresses.');
    expect(screen.queryByTestId('accountant-send-fix')).toBeNull();
  });
});

describe('sending', () => {
  test('one send at a time; success names the addresses, refreshes the settings and closes', async () => {
    plans['POST /accountant-sends/st1/send'] = { status: 200, body: { sent_to: ['compta@cabinet.fr'] }, delayMs: 150 };
    const onClose = openDialog();
    await screen.findByTestId('accountant-send-file');
    fireEvent.change(screen.getByTestId('accountant-send-message'), { target: { value: 'Bonne réception' } });
    fireEvent.click(submit());
    fireEvent.click(submit());
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(arrivedAt('POST /accountant-sends/st1/send').map((request) => JSON.parse(request.body))).toEqual([{ message: 'Bonne réception' }]);
    expect(await screen.findByText('Envoyé à compta@cabinet.fr')).toBeTruthy();
    await waitFor(() => expect(arrivedAt('GET /establishments/me/accountant').length).toBeGreaterThanOrEqual(2));
  });

  test.each([
    ['TRAINING_NO_EMAIL', 'Le mode entraînement n’envoie aucun e-mail.'],
    ['INTERNAL_ERROR', 'L’envoi n’a pas abouti. Réessayez.'],
  ])('a refusal %s stays in the dialog with its text', async (code, text) => {
    plans['POST /accountant-sends/st1/send'] = { status: 403, body: { message: code } };
    const onClose = openDialog();
    await screen.findByTestId('accountant-send-file');
    fireEvent.click(submit());
    expect((await screen.findByTestId('accountant-send-refusal')).textContent).toBe(text);
    expect(onClose).not.toHaveBeenCalled();
  });

  test('no deliverable address left refreshes the settings, which then say so', async () => {
    plans['GET /establishments/me/accountant'] = [{ status: 200, body: settingsOf(['compta@cabinet.fr', false]) }, { status: 200, body: settingsOf(['compta@cabinet.fr', true]) }];
    plans['POST /accountant-sends/st1/send'] = { status: 422, body: { message: 'ACCOUNTANT_NO_DELIVERABLE_ADDRESS' } };
    openDialog();
    await screen.findByTestId('accountant-send-file');
    fireEvent.click(submit());
    await screen.findByTestId('accountant-send-all_undeliverable');
  });
});

describe('the message and its preview', () => {
  test('the counter shows from 800 characters and the field stops at 1000', async () => {
    openDialog();
    const field = (await screen.findByTestId('accountant-send-message')) as HTMLTextAreaElement;
    expect(field.maxLength).toBe(1000);
    fireEvent.change(field, { target: { value: 'm'.repeat(799) } });
    expect(screen.queryByText('799 / 1000')).toBeNull();
    fireEvent.change(field, { target: { value: 'm'.repeat(800) } });
    expect(screen.getByText('800 / 1000')).toBeTruthy();
  });

  test('asked 400 ms after typing stops, reused for a message already previewed, shown in a frame granted no rights', async () => {
    openDialog();
    const field = await screen.findByTestId('accountant-send-message');
    fireEvent.click(screen.getByTestId('accountant-send-preview-toggle'));
    const frame = await screen.findByTestId('accountant-send-preview-frame');
    expect(frame.getAttribute('sandbox')).toBe('');
    expect(screen.getByTestId('accountant-send-preview-subject').textContent).toBe('Boutique — export-fec.zip');

    const previews = () => arrivedAt('POST /accountant-sends/st1/preview').map((request) => JSON.parse(request.body) as { message?: string });
    fireEvent.change(field, { target: { value: 'B' } });
    fireEvent.change(field, { target: { value: 'Bo' } });
    fireEvent.change(field, { target: { value: 'Bon' } });
    await act(() => new Promise((resolve) => setTimeout(resolve, 200)));
    expect(previews()).toEqual([{}]);
    await waitFor(() => expect(previews()).toEqual([{}, { message: 'Bon' }]));
    // Typed back: the first preview is still fresh.
    fireEvent.change(field, { target: { value: '' } });
    await act(() => new Promise((resolve) => setTimeout(resolve, 700)));
    expect(previews()).toHaveLength(2);
  });

  test('a failed preview is not asked again', async () => {
    plans['POST /accountant-sends/st1/preview'] = { status: 500, body: { message: 'INTERNAL_ERROR' } };
    openDialog();
    await screen.findByTestId('accountant-send-file');
    fireEvent.click(screen.getByTestId('accountant-send-preview-toggle'));
    expect(await screen.findByText('L’aperçu n’a pas pu être chargé.')).toBeTruthy();
    await act(() => new Promise((resolve) => setTimeout(resolve, 300)));
    expect(arrivedAt('POST /accountant-sends/st1/preview')).toHaveLength(1);
  });
});
