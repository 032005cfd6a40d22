import { QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { testQueryClient } from '../../testing/query-client.ts';
import { LOOPBACK_OWNER_TOKEN, serveLoopbackForFile } from '../../testing/loopback-for-file.ts';
import type { ArrivedRequest, PlannedAnswer } from '../../testing/loopback-service.ts';

await import('../../i18n');
const { adopt } = await import('../../services/session.service.ts');
const { ReceiptDeliveryPanel } = await import('./ReceiptDeliveryPanel');
const { receiptDisplayLink } = await import('./receipt-display-link.ts');
const { queryKey } = await import('../../services/query-keys.ts');

const token = LOOPBACK_OWNER_TOKEN;
const SALE = 'POST /sales/s-1/receipt/email';
const CONSENT = 'POST /sales/s-1/receipt-consent';

let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile(
  (request) =>
    plans[request.path] ??
    {
      'GET /users/me': { status: 200, body: { id: 'owner', role: 'owner', locale: 'fr', permissions: {} } },
      'GET /sales/s-1/receipt/email': { status: 200, body: [] },
      [SALE]: { status: 201, body: { id: 'send-1', duplicate: false, recipient: null } },
    }[request.path] ?? { status: 404, body: { message: 'NOT_FOUND' } },
);
afterEach(cleanup);

const asked = (path: string): ArrivedRequest[] => service.arrived.filter((request) => request.path === path);
const settle = () => new Promise((resolve) => setTimeout(resolve, 150));

function showPanel(defaultMode: string | null, customerEmail: string | null, refund?: { id: string; receiptNumber: string; issuedAtMs: number }, cachedDefault?: string) {
  plans['GET /establishments/me/receipt-delivery'] ??= { status: 200, body: { receipt_delivery_default: defaultMode } };
  adopt(token, 'fr');
  const client = testQueryClient();
  if (cachedDefault) client.setQueryData(queryKey('receiptDeliverySettings', token), { receipt_delivery_default: cachedDefault });
  render(
    <QueryClientProvider client={client}>
      <ReceiptDeliveryPanel sale={{ id: 's-1', receiptNumber: 'T-000041', customerEmail, refund }} />
    </QueryClientProvider>,
  );
}

const addressField = () => screen.getByTestId('receipt-email-input') as HTMLInputElement;

describe('the shop default e-mail', () => {
  it.each([
    ['sends nothing for a customer without address', null, []],
    ['sends nothing for an address that is not one', 'ana@', []],
    ['sends at once to the customer’s address', ' ana@exemple.fr ', ['{"recipient":"ana@exemple.fr"}']],
  ])('%s', async (_, customerEmail, bodies) => {
    plans = {};
    showPanel('email', customerEmail);
    await waitFor(() => expect(screen.getByTestId('receipt-email')).toBeTruthy());
    await settle();
    expect(asked(SALE).map((request) => request.body)).toEqual(bodies);
  });

  it('waits for the cashier to type one, then sends there', async () => {
    plans = {};
    showPanel('email', null);
    await waitFor(() => expect(addressField().value).toBe(''));
    expect(screen.getByTestId('receipt-email-send').getAttribute('aria-disabled')).toBe('true');
    fireEvent.change(addressField(), { target: { value: 'bea@exemple.fr' } });
    fireEvent.click(screen.getByTestId('receipt-email-send'));
    await waitFor(() => expect(asked(SALE).map((request) => request.body)).toEqual(['{"recipient":"bea@exemple.fr"}']));
  });
});

describe('the shop default', () => {
  it('is read afresh when the panel opens, not taken from what another sale cached', async () => {
    plans = { 'POST /sales/s-1/receipt/link': { status: 200, body: { url: 'https://tickets.exemple/r/fresh' } } };
    showPanel('qr', null, undefined, 'none');
    await waitFor(() => expect(screen.getByTestId('receipt-qr').getAttribute('data-url')).toBe('https://tickets.exemple/r/fresh'));
  });
});

describe('the success screen’s keys', () => {
  it('pick a mode from outside a field, and stay letters while an address is typed', async () => {
    plans = { 'POST /sales/s-1/receipt/link': { status: 200, body: { url: 'https://tickets.exemple/r/keys' } } };
    showPanel(null, null);
    await screen.findByTestId('receipt-mode-email');
    fireEvent.keyDown(document.body, { key: 'e' });
    await screen.findByTestId('receipt-email-input');
    fireEvent.keyDown(addressField(), { key: 'q' });
    expect(screen.getByTestId('receipt-mode-email').getAttribute('aria-checked')).toBe('true');
    fireEvent.keyDown(document.body, { key: 'Q' });
    await waitFor(() => expect(screen.getByTestId('receipt-qr').getAttribute('data-url')).toBe('https://tickets.exemple/r/keys'));
  });
});

describe('an exchange', () => {
  it('e-mails both receipts to the one address, while its QR code is the sale’s alone', async () => {
    plans = {
      'POST /refunds/r-1/receipt/email': { status: 201, body: { id: 'send-2', duplicate: false, recipient: 'ana@exemple.fr' } },
      'GET /refunds/r-1/receipt/email': { status: 200, body: [] },
      'POST /sales/s-1/receipt/link': { status: 200, body: { url: 'https://tickets.exemple/r/sale' } },
    };
    showPanel('email', 'ana@exemple.fr', { id: 'r-1', receiptNumber: 'T-000042', issuedAtMs: 1_766_300_000_000 });
    await waitFor(() => expect(asked('POST /refunds/r-1/receipt/email')).toHaveLength(1));
    expect(asked(SALE).map((request) => request.body)).toEqual(['{"recipient":"ana@exemple.fr"}']);
    expect(asked('POST /refunds/r-1/receipt/email').map((request) => request.body)).toEqual(['{"recipient":"ana@exemple.fr"}']);
    fireEvent.click(screen.getByTestId('receipt-mode-qr'));
    await waitFor(() => expect(screen.getByTestId('receipt-qr').getAttribute('data-url')).toBe('https://tickets.exemple/r/sale'));
    expect(service.arrived.filter((request) => request.path.includes('/refunds/r-1/receipt/link'))).toEqual([]);
  });
});

describe('the customer’s consent to offers, typed on the display', () => {
  it.each([
    {
      name: 'the receipt sent to the typed address in another case records it once',
      offers: true,
      retyped: 'ana@exemple.fr',
      consent: { status: 204 },
      posts: ['{"email":"Ana@Exemple.fr"}'],
      text: 'Accord pour les offres enregistré sur la fiche client.',
    },
    {
      name: 'a customer record holding another address reads the mismatch',
      offers: true,
      retyped: null,
      consent: { status: 409, body: { message: 'CONSENT_EMAIL_MISMATCH' } },
      posts: ['{"email":"Ana@Exemple.fr"}'],
      text: 'Ticket envoyé, mais la fiche de ce client porte une autre adresse : l’accord pour les offres n’a pas été enregistré.',
    },
    {
      name: 'any other refusal reads the generic failure',
      offers: true,
      retyped: null,
      consent: { status: 500, body: { message: 'INTERNAL' } },
      posts: ['{"email":"Ana@Exemple.fr"}'],
      text: 'Ticket envoyé, mais l’accord pour les offres n’a pas pu être enregistré.',
    },
    { name: 'offers not accepted records nothing', offers: false, retyped: null, consent: { status: 204 }, posts: [], text: null },
    { name: 'an address the cashier changed records nothing', offers: true, retyped: 'autre@exemple.fr', consent: { status: 204 }, posts: [], text: null },
  ])('$name', async ({ offers, retyped, consent, posts, text }) => {
    plans = { [CONSENT]: consent as PlannedAnswer };
    showPanel(null, 'ancienne@exemple.fr');
    // The e-mail mode shows once the user's rights are known.
    await waitFor(() => expect(screen.getByTestId('receipt-mode-email')).toBeTruthy());
    act(() => receiptDisplayLink.typeAddress('sale-T-000041', 'Ana@Exemple.fr', offers));
    // The customer's address is offered at one press; the cashier may still change it.
    const sendKnown = await screen.findByTestId('receipt-email-send-known');
    expect(sendKnown.textContent).toBe('Envoyer à Ana@Exemple.fr');
    if (retyped === null) fireEvent.click(sendKnown);
    else {
      fireEvent.click(screen.getByTestId('receipt-email-change'));
      fireEvent.change(addressField(), { target: { value: retyped } });
      fireEvent.click(screen.getByTestId('receipt-email-send'));
    }
    await waitFor(() => expect(asked(SALE)).toHaveLength(1));
    await settle();
    await settle();
    expect(asked(CONSENT).map((request) => request.body)).toEqual(posts);
    if (text) expect(screen.getByTestId('receipt-consent').textContent).toBe(text);
    else expect(screen.queryByTestId('receipt-consent')).toBeNull();
  });
});

describe('the customer display', () => {
  it('proposes another address after a send, but not the one the receipt already went to', async () => {
    plans = {};
    showPanel('email', 'ana@exemple.fr');
    await waitFor(() => expect(asked(SALE)).toHaveLength(1));
    await screen.findByText('Envoi en cours…');
    act(() => receiptDisplayLink.typeAddress('sale-T-000041', 'ANA@exemple.fr', true));
    expect(receiptDisplayLink.stateOf('sale-T-000041')?.email).toBeNull();
    act(() => receiptDisplayLink.typeAddress('sale-T-000041', 'bea@exemple.fr', true));
    await waitFor(() => expect(receiptDisplayLink.stateOf('sale-T-000041')?.email).toEqual({ address: 'bea@exemple.fr', state: 'awaiting-cashier' }));
    expect(asked(SALE)).toHaveLength(1);
  });

  it('picks the QR code while nobody chose, sees its link, and loses the panel’s state once it closes', async () => {
    plans = { 'POST /sales/s-1/receipt/link': { status: 200, body: { url: 'https://tickets.exemple/r/abc' } } };
    // The customer picks before the shop's default has arrived: the default does not undo it.
    plans['GET /establishments/me/receipt-delivery'] = { status: 200, body: { receipt_delivery_default: 'none' }, delayMs: 100 };
    showPanel(null, null);
    await waitFor(() => expect(receiptDisplayLink.stateOf('sale-T-000041')).toEqual({ mode: null, qrUrl: null, email: null }));
    act(() => receiptDisplayLink.chooseMode('sale-T-000041', 'qr'));
    await waitFor(() => expect(screen.getByTestId('receipt-qr').getAttribute('data-url')).toBe('https://tickets.exemple/r/abc'));
    await settle();
    expect(receiptDisplayLink.stateOf('sale-T-000041')).toEqual({ mode: 'qr', qrUrl: 'https://tickets.exemple/r/abc', email: null });
    // The customer already chose: a later pick on the display changes nothing.
    act(() => receiptDisplayLink.chooseMode('sale-T-000041', 'print'));
    expect(receiptDisplayLink.stateOf('sale-T-000041')?.mode).toBe('qr');
    cleanup();
    expect(receiptDisplayLink.stateOf('sale-T-000041')).toBeNull();
  });
});
