import { useSessionLookup } from '../cash/cash.api.ts';
import type { SessionKnowledge } from './ticket/held-tickets.ts';

/** What the held tickets need of the till's cash session: its id once it is known to be open. */
export function useTillSession(): SessionKnowledge {
  const lookup = useSessionLookup();
  return lookup.state === 'open' ? { state: 'open', sessionId: lookup.session.id } : { state: lookup.state };
}
