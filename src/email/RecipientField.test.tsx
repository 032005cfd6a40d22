import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it, test } from 'vitest';
import { serveFrom } from '../testing/service-address.ts';
import { LOOPBACK_OWNER_TOKEN } from '../testing/loopback-for-file.ts';
import { startLoopbackService } from '../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { RecipientField, maySend } = await import('./RecipientField');
type EmailSendState = import('./document-email-sender.ts').EmailSendState;

describe('a typed address may be sent', () => {
  const sent = (recipient: string | null): EmailSendState => ({ kind: 'sent', recipient, duplicate: false });
  it.each<[string, EmailSendState, boolean]>([
    ['ana@exemple.fr', { kind: 'idle' }, true],
    ['ana@exemple', { kind: 'idle' }, false],
    ['  ', { kind: 'idle' }, false],
    ['ana@exemple.fr', { kind: 'sending' }, false],
    ['paul@exemple.fr', { kind: 'queued', retrying: true }, false],
    ['ana@exemple.fr', sent('ana@exemple.fr'), false],
    ['ANA@Exemple.fr ', sent('ana@exemple.fr'), false],
    ['paul@exemple.fr', sent('ana@exemple.fr'), true],
    ['ana@exemple.fr', { kind: 'error', message: 'L’envoi a échoué.' }, true],
  ])('%j in state %j → %s', (typed, state, allowed) => {
    expect(maySend(typed, { state })).toBe(allowed);
  });
});

let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  let sends = 0;
  service = await startLoopbackService((request) => {
    if (request.path.startsWith('POST')) {
      sends++;
      return { status: 201, body: { id: `s${sends}`, duplicate: false, recipient: JSON.parse(request.body || '{}').recipient ?? 'client@exemple.fr' } };
    }
    return { status: 200, body: Array.from({ length: sends }, (_, index) => ({ id: `s${index + 1}`, status: 'delivered', recipient: null, error_code: null, created_at: '2026-12-21T10:00:00Z' })) };
  });
  serveFrom(service.url);
});
afterAll(() => service.close());

test('the known address goes at one press without a recipient; a changed one is handed over, once per address', async () => {
  render(<RecipientField target={{ kind: 'product_documents', id: 'sale-9' }} knownAddress=" client@exemple.fr " allowChange note="Liens valables 30 jours." />);
  expect(screen.queryByTestId('recipient-field-input')).toBeNull();
  const known = screen.getByTestId('recipient-field-send-known');
  expect(known.textContent).toBe('Envoyer à client@exemple.fr');
  fireEvent.click(known);
  await waitFor(() => expect(known.textContent).toBe('Envoyé à client@exemple.fr'), { timeout: 4000 });
  expect(JSON.parse(service.arrived[0]!.body || 'null')).toBeNull();

  fireEvent.click(screen.getByTestId('recipient-field-change'));
  const input = screen.getByTestId('recipient-field-input') as HTMLInputElement;
  expect(input.value).toBe('client@exemple.fr');
  fireEvent.change(input, { target: { value: 'paul@exemple.fr' } });
  fireEvent.keyDown(input, { key: 'Enter' });
  const send = screen.getByTestId('recipient-field-send') as HTMLButtonElement;
  await waitFor(() => expect(screen.getByTestId('recipient-field').textContent).toContain('Envoyé à paul@exemple.fr'), { timeout: 4000 });
  const unavailable = () => send.getAttribute('aria-disabled') === 'true';
  expect(unavailable()).toBe(true);
  fireEvent.change(input, { target: { value: 'PAUL@exemple.fr' } });
  expect(unavailable()).toBe(true);
  // A malformed address says why it cannot go, once the field is left or send is pressed.
  fireEvent.change(input, { target: { value: 'lea@exemple' } });
  fireEvent.click(send);
  expect(screen.getByText('Cette adresse e-mail n’est pas valide.')).toBeTruthy();
  fireEvent.change(input, { target: { value: 'lea@exemple.fr' } });
  expect(screen.queryByText('Cette adresse e-mail n’est pas valide.')).toBeNull();
  expect(unavailable()).toBe(false);
  const posted = service.arrived.filter((request) => request.path.startsWith('POST')).map((request) => request.body && JSON.parse(request.body));
  expect(posted).toEqual(['', { recipient: 'paul@exemple.fr' }]);
});
