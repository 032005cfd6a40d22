import type { JournalSaleEntry } from './cash.api.ts';

const CARD_METHODS = new Set(['card', 'card_stripe']);

export interface CardTicket {
  readonly entryId: string;
  readonly at: string;
  readonly receiptNumber: string | null;
  readonly cardCents: number;
}

/** The sales of the period that took a card, each with the part the card paid, oldest first. */
export function cardTicketsOf(entries: readonly JournalSaleEntry[]): CardTicket[] {
  return entries
    .filter((entry) => entry.entry_type === 'sale')
    .map((entry) => ({
      entryId: entry.id,
      at: entry.occurred_at,
      receiptNumber: entry.sale_receipt_number,
      cardCents: (entry.payload.payments ?? []).filter((payment) => CARD_METHODS.has(payment.method)).reduce((sum, payment) => sum + payment.amount_cents, 0),
    }))
    .filter((ticket) => ticket.cardCents !== 0)
    .sort((a, b) => a.at.localeCompare(b.at));
}
