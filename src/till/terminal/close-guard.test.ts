import { expect, test, vi } from 'vitest';
import type { PaymentLine } from '../payment/payment-lines.ts';
import { capturedLines, refundLines } from './close-guard.ts';

const terminal = (id: string): PaymentLine => ({ id, method: 'terminal', amountCents: 500, stripePaymentIntentId: `pi_${id}` });
const cash: PaymentLine = { id: 'cash', method: 'cash', amountCents: 300, receivedCents: 300 };

test('refunds stop at the first failure: the refunded line goes, the failed one and those after it stay', async () => {
  const lines = [terminal('a'), cash, terminal('b'), terminal('c')];
  const refund = vi.fn(async (id: string) => (id === 'pi_b' ? Promise.reject(new Error('STRIPE_API_ERROR')) : { status: 'refunded' }));
  const run = await refundLines(lines, capturedLines(lines), refund);
  expect(run).toEqual({ lines: [cash, terminal('b'), terminal('c')], failed: true });
  expect(refund.mock.calls.map(([id]) => id)).toEqual(['pi_a', 'pi_b']);

  const retry = await refundLines(run.lines, capturedLines(run.lines), async () => ({}));
  expect(retry).toEqual({ lines: [cash], failed: false });
});
