import { expect, test } from 'vitest';
import { cardTicketsOf } from './card-entries.ts';

const entry = (id: string, at: string, payments: [string, number][], type = 'sale') => ({
  id, entry_type: type, occurred_at: at, sale_receipt_number: `T-${id}`, payload: { payments: payments.map(([method, amount_cents]) => ({ method, amount_cents })) },
});

test('the card part of each sale that took a card, oldest first; other entries and cash-only sales are left out', () => {
  const tickets = cardTicketsOf([
    entry('3', '2026-12-21T15:00:00Z', [['cash', 500], ['card', 1200], ['card_stripe', 300]]),
    entry('1', '2026-12-21T09:00:00Z', [['card', 4550]]),
    entry('2', '2026-12-21T10:00:00Z', [['cash', 1000]]),
    entry('4', '2026-12-21T11:00:00Z', [], 'session_open'),
  ]);
  expect(tickets.map((ticket) => [ticket.receiptNumber, ticket.cardCents])).toEqual([['T-1', 4550], ['T-3', 1500]]);
});
