/** The operation detail of a day's report: its filters and each ticket's amount under them. */
import type { ReportTicket } from './closure-types.ts';

export interface TicketFilter {
  /** An operator's id, `online` for payments taken online, or null for everyone. */
  operator: string | null;
  /** A method (`card`) or a method and scheme (`card:visa`), or null for every method. */
  method: string | null;
}

export const ONLINE = 'online';
const operatorOf = (ticket: ReportTicket) => ticket.operator?.id ?? ONLINE;

/** A ticket's amount under the method filter: that method's (or scheme's) share, else its total. */
export function ticketAmount(ticket: ReportTicket, method: string | null): number {
  if (method === null) return ticket.total_ttc_cents;
  if (method.includes(':')) return ticket.scheme_breakdown?.[method] ?? 0;
  return ticket.settlements.filter((row) => row.method === method).reduce((sum, row) => sum + row.amount_cents, 0);
}

export function filterTickets(tickets: readonly ReportTicket[], filter: TicketFilter): ReportTicket[] {
  return tickets.filter((ticket) => (filter.operator === null || operatorOf(ticket) === filter.operator) && (filter.method === null || ticketAmount(ticket, filter.method) !== 0));
}

/** The choices a filter offers: each shows only when it has more than one value to choose from. */
export function ticketChoices(tickets: readonly ReportTicket[]) {
  const operators = [...new Map(tickets.map((ticket) => [operatorOf(ticket), ticket.operator] as const)).entries()];
  const methods = [...new Set(tickets.flatMap((ticket) => ticket.settlements.map((row) => row.method)))].sort();
  const schemes = [...new Set(tickets.flatMap((ticket) => Object.keys(ticket.scheme_breakdown ?? {})))].sort();
  return {
    operators: operators.length > 1 ? operators : [],
    methods: methods.length > 1 ? [...methods, ...schemes].sort() : [],
  };
}

/** Whether the tickets run over more than one shop day, so that their times need the day. */
export const spansDays = (tickets: readonly ReportTicket[], dayOf: (at: string) => string) => new Set(tickets.map((ticket) => dayOf(ticket.occurred_at))).size > 1;
