import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { serveLoopbackForFile } from '../testing/loopback-for-file.ts';
import { testQueryClient } from '../testing/query-client.ts';
import type { PlannedAnswer } from '../testing/loopback-service.ts';
import type { ClosureTarget } from '../printing/flows/print-calls.ts';

sessionStorage.setItem('jwt', `h.${btoa(JSON.stringify({ sub: 'u1', establishmentId: 'shop', iat: 1, exp: 4_000_000_000 }))}.s`);

await import('../i18n');
const { ReportActions } = await import('./ReportActions');
const { default: AccountantSendHost } = await import('../accountant/AccountantSendHost');

let plans: Record<string, PlannedAnswer> = {};
const service = serveLoopbackForFile((request) => plans[request.path] ?? { status: 404, body: { message: 'NOT_FOUND' } });
beforeAll(async () => {
  // The platform's own form, which its fetch can send (the document emulation's cannot).
  vi.stubGlobal('FormData', (await new Response('', { headers: { 'Content-Type': 'application/x-www-form-urlencoded' } }).formData()).constructor);
});
afterAll(() => vi.unstubAllGlobals());
const operator = (permissions: Record<string, boolean>): PlannedAnswer => ({ status: 200, body: { id: 'u1', role: 'operator', permissions, locale: 'fr' } });
beforeEach(() => {
  plans = {
    'GET /users/me': operator({ can_email_documents: true }),
    'GET /fiscal-closures/daily/2/pdf': { status: 200, body: '%PDF-1.7 Z 2' },
    'GET /establishments/me/accountant': { status: 200, body: { addresses: [{ address: 'compta@cabinet.fr', undeliverable: false }], software: null } },
    'POST /accountant-sends/stage': { status: 201, body: { id: 'st1', file_name: 'ticket-z-000002.pdf', file_size: 14, delivery: 'attachment', compressed: false, link_expires_at: null } },
  };
});

const sealed: ClosureTarget = { kind: 'sealed', periodType: 'daily', closureNumber: 2 };
function show(target: ClosureTarget) {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <ReportActions target={target} pdfOnly />
      <AccountantSendHost />
    </QueryClientProvider>,
  );
  return client;
}

test('a sealed closure’s PDF is fetched and uploaded when its send opens', async () => {
  show(sealed);
  fireEvent.click(await screen.findByTestId('closure-accountant'));
  fireEvent.click(screen.getByTestId('closure-accountant-send'));
  await screen.findByTestId('accountant-send-file');
  const staged = service.arrived.filter((request) => request.path === 'POST /accountant-sends/stage');
  expect(staged).toHaveLength(1);
  // The answer named no file: the report's own name in the interface's language.
  expect(staged[0]!.body).toContain('filename="ticket-z-000002.pdf"');
  expect(staged[0]!.body).toContain('%PDF-1.7 Z 2');
});

test.each([
  ['a user who may not e-mail documents', operator({ can_view_journal: true }), sealed],
  ['the live report, which is sealed nowhere', operator({ can_email_documents: true }), { kind: 'live' } as ClosureTarget],
])('offers no send for %s', async (_, viewer, target) => {
  plans['GET /users/me'] = viewer;
  const client = show(target);
  // The rights are known: the send would show by now.
  await waitFor(() => expect(client.getQueryCache().findAll({ queryKey: ['me'] })[0]?.state.data).toBeTruthy());
  expect(screen.getByTestId('closure-pdf')).toBeTruthy();
  expect(screen.queryByTestId('closure-accountant')).toBeNull();
});
