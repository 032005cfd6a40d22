import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, expect, test } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { serveFrom } from '../testing/service-address.ts';
import { startLoopbackService } from '../testing/loopback-service.ts';

sessionStorage.setItem('jwt', `h.${btoa(JSON.stringify({ sub: 'seller', establishmentId: 'shop', iat: 1, exp: 4_000_000_000 }))}.s`);

await import('../i18n');
const { EmailSendButton } = await import('./EmailSendButton');
const { currentToasts, dismissToast } = await import('../components/toast/toast-store.ts');

let rights: Record<string, boolean> = {};
let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  service = await startLoopbackService((request) => {
    if (request.path === 'GET /users/me') return { status: 200, body: { id: 'seller', role: 'seller', permissions: rights, locale: 'fr' } };
    if (request.path.endsWith('/draft')) return { status: 200, body: { to: 'ana@exemple.fr', subject: 'Devis D-7', message: '', variables: [], preview_html: null } };
    if (request.path.startsWith('POST')) return { status: 200, body: { id: 's1', duplicate: true, recipient: 'compta@velos.fr' } };
    return { status: 200, body: [] };
  });
  serveFrom(service.url);
});
afterAll(() => service.close());
beforeEach(() => {
  service.arrived.length = 0;
  rights = { can_email_documents: true };
  sessionStorage.removeItem('tarvo.caisse.training');
  for (const toast of currentToasts()) dismissToast(toast.id);
});

function renderButton(props: Partial<Parameters<typeof EmailSendButton>[0]> = {}) {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <EmailSendButton target={{ kind: 'refund_receipt', id: 'r-1' }} {...props} />
    </QueryClientProvider>,
  );
}
const button = () => screen.getByTestId('email-send');

test('without the right to e-mail documents there is no button', async () => {
  rights = {};
  renderButton();
  await waitFor(() => expect(service.arrived.some((request) => request.path === 'GET /users/me')).toBe(true));
  await new Promise((resolve) => setTimeout(resolve, 30));
  expect(screen.queryByTestId('email-send')).toBeNull();
});

test('a blocked document says why under the button and in a warning, and sends nothing', async () => {
  renderButton({ target: { kind: 'supplier_order', id: 'po-1' }, blocked: 'CUSTOMER_HAS_NO_EMAIL', blockedText: 'Ce fournisseur n’a pas d’adresse e-mail. Ajoutez-la sur sa fiche.', recipient: 'x@y.fr' });
  await screen.findByTestId('email-send');
  expect(screen.getByText('Ce fournisseur n’a pas d’adresse e-mail. Ajoutez-la sur sa fiche.')).toBeTruthy();
  expect(screen.queryByText('Destinataire : x@y.fr')).toBeNull();
  fireEvent.click(button());
  expect(currentToasts().map((toast) => [toast.tone, toast.message])).toEqual([['warning', 'Ce fournisseur n’a pas d’adresse e-mail. Ajoutez-la sur sa fiche.']]);
  expect(screen.queryByTestId('email-review-sheet')).toBeNull();
});

test('a kind without review sends at once and keeps its sent label; one with review opens the sheet', async () => {
  renderButton({ sentLabel: (recipient) => `Renvoyé à ${recipient}`, recipient: 'compta@velos.fr' });
  await screen.findByTestId('email-send');
  expect(screen.getByText('Destinataire : compta@velos.fr')).toBeTruthy();
  fireEvent.click(button());
  await waitFor(() => expect(button().textContent).toBe('Renvoyé à compta@velos.fr'));
  fireEvent.click(button());
  expect(service.arrived.filter((request) => request.path.startsWith('POST'))).toHaveLength(1);
});

test('a quote opens its review sheet rather than sending', async () => {
  renderButton({ target: { kind: 'quote', id: 'q-7' } });
  fireEvent.click(await screen.findByTestId('email-send'));
  expect(await screen.findByTestId('email-review-sheet')).toBeTruthy();
  expect(service.arrived.filter((request) => request.path.startsWith('POST'))).toHaveLength(0);
});
