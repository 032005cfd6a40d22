import { describe, expect, it } from 'vitest';
import type { ReportTicket } from './closure-types.ts';
import { filterTickets, spansDays, ticketAmount, ticketChoices } from './ticket-detail.ts';

const person = (id: string) => ({ id, first_name: id, last_name: '', avatar_hue: null });
const ticket = (id: string, operator: string | null, settlements: [string, number][], schemes: Record<string, number> = {}, at = '2026-03-02T10:00:00Z'): ReportTicket => ({
  entry_id: id, sale_id: id, receipt_number: id, occurred_at: at, kind: 'sale', customer_name: null, operator: operator ? person(operator) : null, terminal_is_system: false,
  settlements: settlements.map(([method, amount_cents]) => ({ method, amount_cents })), scheme_breakdown: schemes,
  total_ttc_cents: settlements.reduce((sum, [, amount]) => sum + amount, 0),
});
const tickets = [
  ticket('a', 'lea', [['cash', 1_000], ['card', 500]], { 'card:visa': 500 }),
  ticket('b', 'tom', [['card', 2_000]], { 'card:amex': 2_000 }),
  ticket('c', null, [['online', 3_000]]),
];

describe('the operation detail', () => {
  it.each([
    [{ operator: null, method: null }, ['a', 'b', 'c'], [1_500, 2_000, 3_000]],
    [{ operator: 'lea', method: null }, ['a'], [1_500]],
    [{ operator: 'online', method: null }, ['c'], [3_000]],
    [{ operator: null, method: 'card' }, ['a', 'b'], [500, 2_000]],
    [{ operator: null, method: 'card:amex' }, ['b'], [2_000]],
    [{ operator: 'lea', method: 'cash' }, ['a'], [1_000]],
  ] as const)('under %j keeps %j with their share', (filter, ids, amounts) => {
    const kept = filterTickets(tickets, filter);
    expect(kept.map((row) => row.entry_id)).toEqual(ids);
    expect(kept.map((row) => ticketAmount(row, filter.method))).toEqual(amounts);
  });

  it('offers a filter only when it has several values', () => {
    expect(ticketChoices(tickets).methods).toEqual(['card', 'card:amex', 'card:visa', 'cash', 'online']);
    expect(ticketChoices(tickets).operators.map(([id]) => id)).toEqual(['lea', 'tom', 'online']);
    expect(ticketChoices([tickets[1]!])).toEqual({ operators: [], methods: [] });
  });

  it('tells when the tickets run over several days', () => {
    const day = (at: string) => at.slice(0, 10);
    expect(spansDays(tickets, day)).toBe(false);
    expect(spansDays([...tickets, ticket('d', 'lea', [['cash', 1]], {}, '2026-03-03T09:00:00Z')], day)).toBe(true);
  });
});
