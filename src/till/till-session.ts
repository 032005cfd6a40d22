import { useQuery } from '@tanstack/react-query';
import { callService } from '../services/remote-call.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import type { SessionKnowledge } from './ticket/held-tickets.ts';

interface CurrentSessionAnswer {
  session: { id: string; status: 'open' | 'closed' } | null;
}

/** What the till knows of its cash session: a failed lookup is `unknown`, never `none`. */
export function useTillSession(): SessionKnowledge {
  const { token } = useSession();
  const query = useQuery({
    queryKey: queryKey('currentSession', token),
    enabled: token !== null,
    queryFn: () => callService<CurrentSessionAnswer>('/sessions/current'),
  });
  if (query.error) return { state: 'unknown' };
  if (!query.data) return { state: 'loading' };
  const session = query.data.session;
  return session && session.status === 'open' ? { state: 'open', sessionId: session.id } : { state: 'none' };
}
