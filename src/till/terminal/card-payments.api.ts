import { callService } from '../../services/remote-call.ts';

export interface CardReader {
  id: string;
  label: string;
  compatible: boolean;
  status: 'online' | 'offline';
  busy: boolean;
  is_this_till_default: boolean;
}

export type CardPaymentStatus = 'processing' | 'succeeded' | 'failed' | 'canceled' | 'refunded' | 'timeout';

export interface CardPaymentState {
  payment_intent_id: string;
  status: CardPaymentStatus;
  phase: string;
  amount_cents: number;
  card_brand: string | null;
  card_last4: string | null;
  /** On failure: a code. */
  failure_message?: string | null;
}

export interface PendingCardPayment {
  payment_intent_id: string;
  amount_cents: number;
  phase: string;
}

export interface OrphanCardPayment {
  payment_intent_id: string;
  amount_cents: number;
  card_brand: string | null;
  card_last4: string | null;
  status: 'succeeded' | 'refunding';
  captured_at: string | null;
}

const part = encodeURIComponent;

export const cardReaders = async () => (await callService<CardReader[] | undefined>('/caisse/payments/card/readers')) ?? [];

export const startCardPayment = (amountCents: number, readerId: string | null) =>
  callService<{ payment_intent_id: string }>('/caisse/payments/card', { body: { amount_cents: amountCents, ...(readerId ? { reader_id: readerId } : {}) } });

export const cardPaymentState = (id: string) => callService<CardPaymentState>(`/caisse/payments/card/${part(id)}`);

/** This till's unfinished payment; nothing (204) when there is none. */
export const pendingCardPayment = async () => (await callService<PendingCardPayment | undefined>('/caisse/payments/card/pending')) ?? null;

export const cancelCardPayment = (id: string) => callService<void>(`/caisse/payments/card/${part(id)}/cancel`, { body: {} });

export const refundCardPayment = (id: string) => callService<CardPaymentState>(`/caisse/payments/card/${part(id)}/refund`, { body: {} });

export const cardOrphans = async () => (await callService<OrphanCardPayment[] | undefined>('/caisse/payments/card/orphans')) ?? [];
