import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { serveFrom } from '../../testing/service-address.ts';
import { LOOPBACK_OWNER_TOKEN } from '../../testing/loopback-for-file.ts';
import { startLoopbackService, type PlannedAnswer } from '../../testing/loopback-service.ts';
import type { PaymentLine } from '../payment/payment-lines.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../../i18n');
const { TerminalRefundGuard } = await import('./TerminalRefundGuard');
const { tillTicket } = await import('../ticket/till-ticket.ts');
const { setMoneyContext } = await import('../../money');

const plans: Record<string, PlannedAnswer[]> = {};
let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  service = await startLoopbackService((request) => plans[request.path]?.shift() ?? { status: 200, body: { status: 'refunded' } });
  serveFrom(service.url);
  setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' });
});
afterAll(() => service.close());

const terminal = (id: string, cents: number): PaymentLine => ({ id, method: 'terminal', amountCents: cents, stripePaymentIntentId: `pi_${id}` });

test('closing with two captured lines: the second refund fails, that line stays with the message, and the retry refunds it before the close', async () => {
  const lines = [terminal('a', 1000), terminal('b', 500)];
  tillTicket.setPaymentLines(lines);
  plans['POST /caisse/payments/card/pi_b/refund'] = [{ status: 502, body: { message: 'STRIPE_API_ERROR' } }];
  const onRefunded = vi.fn();
  render(<TerminalRefundGuard concerned={lines} messageKey="stripe.tpe_guard_close" onRefunded={onRefunded} onKeep={() => {}} />);
  expect(screen.getByTestId('terminal-guard').textContent).toContain('Un paiement TPE de 15,00\u202f€ a déjà été encaissé. Validez l’encaissement ou remboursez le paiement.');

  fireEvent.click(screen.getByTestId('terminal-guard-refund'));
  expect((await screen.findByTestId('terminal-guard-failed')).textContent).toBe('Erreur lors du remboursement. Réessayez.');
  expect((tillTicket.getState().ticket.paymentLines as PaymentLine[]).map((line) => line.id)).toEqual(['b']);
  expect(onRefunded).not.toHaveBeenCalled();

  fireEvent.click(screen.getByTestId('terminal-guard-refund'));
  await waitFor(() => expect(onRefunded).toHaveBeenCalledTimes(1));
  expect(tillTicket.getState().ticket.paymentLines).toEqual([]);
  const refunds = service.arrived.filter((request) => request.path.endsWith('/refund')).map((request) => request.path);
  expect(refunds).toEqual(['POST /caisse/payments/card/pi_a/refund', 'POST /caisse/payments/card/pi_b/refund', 'POST /caisse/payments/card/pi_b/refund']);
});
