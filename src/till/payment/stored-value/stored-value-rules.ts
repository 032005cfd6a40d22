// Whether a looked-up credit note or gift card can pay this ticket, and how much of it.

import { normaliseStoredValueCode, type StoredValueKind } from '@tarvo/caisse-core';
import type { PaymentLine } from '../payment-lines.ts';

export const isStoredValueTender = (tender: string): tender is StoredValueKind => tender === 'credit_note' || tender === 'gift_card';

/** A card or credit note as the service's lookup gives it. */
export interface StoredValueRecord {
  readonly id: string;
  readonly kind: StoredValueKind;
  readonly code_last4: string;
  readonly status: 'active' | 'expiring' | 'expired' | 'inactive' | 'consumed' | 'cancelled' | 'refunded';
  readonly balance_cents: number;
  readonly expires_at: string | null;
  readonly expired: boolean;
  readonly customer_id: string | null;
  readonly restricted_to_customer: boolean;
}

export type InstrumentRefusal =
  | 'kind_mismatch'
  | 'inactive'
  | 'cancelled'
  | 'expired'
  | 'exhausted'
  | 'already_claimed'
  | 'gift_on_gift'
  | 'no_customer'
  | 'other_customer';

export interface TicketForStoredValue {
  /** The tender the cashier picked. */
  readonly tender: StoredValueKind;
  /** The payment lines already on the ticket. */
  readonly lines: readonly PaymentLine[];
  readonly sellsGiftCard: boolean;
  readonly customerId: string | null;
}

/** What the ticket's lines already take from the card a code names. */
export function claimedOnTicket(lines: readonly PaymentLine[], code: string): number {
  const normalised = normaliseStoredValueCode(code);
  return lines.filter((line) => line.instrumentCode && normaliseStoredValueCode(line.instrumentCode) === normalised).reduce((sum, line) => sum + line.amountCents, 0);
}

/** The first reason the card cannot pay this ticket, in the order the cashier can act on it; null when it can. */
export function instrumentRefusal(record: StoredValueRecord, code: string, ticket: TicketForStoredValue): InstrumentRefusal | null {
  if (record.kind !== ticket.tender) return 'kind_mismatch';
  if (record.status === 'inactive') return 'inactive';
  if (record.status === 'cancelled' || record.status === 'refunded') return 'cancelled';
  if (record.expired || record.status === 'expired') return 'expired';
  if ((record.status !== 'active' && record.status !== 'expiring') || record.balance_cents <= 0) return 'exhausted';
  if (record.balance_cents - claimedOnTicket(ticket.lines, code) <= 0) return 'already_claimed';
  if (ticket.sellsGiftCard) return 'gift_on_gift';
  if (record.restricted_to_customer && ticket.customerId === null) return 'no_customer';
  if (record.restricted_to_customer && record.customer_id !== ticket.customerId) return 'other_customer';
  return null;
}

/** The most the card can pay here: what is left of it on this ticket, at most what remains due. */
export function usableCents(record: StoredValueRecord, code: string, lines: readonly PaymentLine[], remainingCents: number): number {
  return Math.max(0, Math.min(record.balance_cents - claimedOnTicket(lines, code), remainingCents));
}

export type AmountRefusal = 'zero' | 'over_balance' | 'over_due';

export function amountRefusal(amountCents: number, record: StoredValueRecord, code: string, lines: readonly PaymentLine[], remainingCents: number): AmountRefusal | null {
  if (amountCents <= 0) return 'zero';
  if (amountCents > record.balance_cents - claimedOnTicket(lines, code)) return 'over_balance';
  if (amountCents > remainingCents) return 'over_due';
  return null;
}
