// A sale paid on the terminal takes captured payments of its shop that no sale took yet, each
// for the amount its line says: the line's figure is the terminal's, never the till's alone.

import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import type { SalePaymentBody } from '../sales/sale-body.ts';
import type { CardPaymentRow } from './scripted-terminal.ts';

const TERMINAL_METHOD = 'card_stripe';

const terminalLines = (payments: readonly SalePaymentBody[]) => payments.filter((payment) => payment.method === TERMINAL_METHOD);

export function checkTerminalPayments(db: Db, establishmentId: string, payments: readonly SalePaymentBody[]): void {
  const seen = new Set<string>();
  for (const line of terminalLines(payments)) {
    const id = line.stripe_payment_intent_id;
    if (!id) throw new ApiError(422, 'CARD_PAYMENT_ID_REQUIRED');
    if (seen.has(id)) throw new ApiError(422, 'CARD_PAYMENT_REPEATED', id);
    seen.add(id);
    const payment = db.prepare('SELECT * FROM card_payments WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as CardPaymentRow | undefined;
    if (!payment) throw new ApiError(404, 'CARD_PAYMENT_NOT_FOUND', id);
    if (payment.purpose !== 'sale') throw new ApiError(409, 'CARD_PAYMENT_NOT_A_SALE', id);
    if (payment.status !== 'succeeded') throw new ApiError(409, 'CARD_PAYMENT_NOT_CAPTURED', id);
    if (payment.sale_id !== null) throw new ApiError(409, 'CARD_PAYMENT_ATTACHED', id);
    if (payment.amount_cents !== line.amount_cents) throw new ApiError(422, 'CARD_PAYMENT_AMOUNT_MISMATCH', `${line.amount_cents} for ${payment.amount_cents}`);
  }
}

/** Ties the checked payments to the sale, in the sale's transaction. */
export function attachTerminalPayments(db: Db, saleId: string, payments: readonly SalePaymentBody[]): void {
  const attach = db.prepare('UPDATE card_payments SET sale_id = ? WHERE id = ? AND sale_id IS NULL');
  for (const line of terminalLines(payments)) attach.run(saleId, line.stripe_payment_intent_id);
}
