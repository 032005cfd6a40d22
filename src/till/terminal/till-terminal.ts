import { useSyncExternalStore } from 'react';
import { feedback } from '../../services/feedback.service.ts';
import type { PaymentLine } from '../payment/payment-lines.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import { cancelCardPayment, cardOrphans, cardPaymentState, cardReaders, pendingCardPayment, startCardPayment, type CardPaymentState } from './card-payments.api.ts';
import { createTerminalFlow } from './terminal-flow.ts';

const ticketLines = () => tillTicket.getState().ticket.paymentLines as readonly PaymentLine[];

export const terminalLineOf = (payment: Pick<CardPaymentState, 'payment_intent_id' | 'amount_cents' | 'card_brand' | 'card_last4'>): PaymentLine => ({
  id: crypto.randomUUID(),
  method: 'terminal',
  amountCents: payment.amount_cents,
  stripePaymentIntentId: payment.payment_intent_id,
  cardBrand: payment.card_brand,
  cardLast4: payment.card_last4,
});

/**
 * The payment that may record the sale by itself: captured while the ticket had no payment line.
 * The panel records when that line is the only one and pays the whole ticket.
 */
let autoRecord: { paymentIntentId: string; amountCents: number } | null = null;
export const autoRecordCandidate = () => autoRecord;
export const disarmAutoRecord = () => {
  autoRecord = null;
};

/** This till's terminal: captured payments become terminal lines of the ticket. */
export const tillTerminal = createTerminalFlow({
  api: {
    readers: cardReaders,
    start: startCardPayment,
    state: cardPaymentState,
    pending: pendingCardPayment,
    cancel: cancelCardPayment,
    orphans: cardOrphans,
  },
  captured(payment) {
    const lines = ticketLines();
    if (lines.some((line) => line.stripePaymentIntentId === payment.payment_intent_id)) return;
    // A payment followed again after a restart may find the ticket gone: it waits among the orphans.
    const { cart, packs } = tillTicket.getState().ticket;
    if (cart.length === 0 && packs.length === 0) return;
    autoRecord = lines.length === 0 ? { paymentIntentId: payment.payment_intent_id, amountCents: payment.amount_cents } : null;
    tillTicket.setPaymentLines([...lines, terminalLineOf(payment)]);
  },
  onTicket: () => ticketLines().flatMap((line) => (line.stripePaymentIntentId ? [line.stripePaymentIntentId] : [])),
  declined: () => feedback.play('actionRefused'),
});

export const useTillTerminal = () => useSyncExternalStore(tillTerminal.subscribe, tillTerminal.get);
