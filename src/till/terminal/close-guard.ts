// Captured terminal lines cannot just leave the ticket: each is refunded first. Refunds run in the
// lines' order and stop at the first failure, which keeps that line and every one after it.

import type { PaymentLine } from '../payment/payment-lines.ts';

export const capturedLines = (lines: readonly PaymentLine[]) => lines.filter((line) => line.method === 'terminal' && line.stripePaymentIntentId);

export interface RefundRun {
  /** The lines left once the refunded ones are gone. */
  readonly lines: readonly PaymentLine[];
  readonly failed: boolean;
}

export async function refundLines(lines: readonly PaymentLine[], concerned: readonly PaymentLine[], refund: (paymentIntentId: string) => Promise<unknown>): Promise<RefundRun> {
  const refunded = new Set<string>();
  for (const line of concerned) {
    try {
      await refund(line.stripePaymentIntentId!);
    } catch {
      return { lines: lines.filter((kept) => !refunded.has(kept.id)), failed: true };
    }
    refunded.add(line.id);
  }
  return { lines: lines.filter((kept) => !refunded.has(kept.id)), failed: false };
}
