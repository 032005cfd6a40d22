import type { AgeRestriction, CountryProfile } from '@tarvo/caisse-core';
import type { TicketState } from './ticket-state.ts';

export const minimumAgeOf = (restriction: AgeRestriction, profile: CountryProfile): number => profile.ageRestriction[restriction].minimumAge;

/** The highest minimum age among the ticket's restricted articles (a quote being converted included), or null. */
export function ticketMinimumAge(ticket: TicketState, profile: CountryProfile): number | null {
  const restrictions: AgeRestriction[] = [];
  for (const line of ticket.cart) if (line.product.age_restriction) restrictions.push(line.product.age_restriction);
  for (const pack of ticket.packs) for (const choice of pack.choices) if (choice.product.age_restriction) restrictions.push(choice.product.age_restriction);
  if (ticket.context?.kind === 'conversion') for (const line of ticket.context.context.lines) if (line.age_restriction) restrictions.push(line.age_restriction);
  return restrictions.length === 0 ? null : Math.max(...restrictions.map((restriction) => minimumAgeOf(restriction, profile)));
}
