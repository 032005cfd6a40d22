import { useQuery } from '@tanstack/react-query';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import type { TechnicalEventPage } from './technical-event-text.ts';

/** The view always asks this many a page. */
export const TECHNICAL_EVENTS_PAGE_SIZE = 50;

export function technicalEventsPath(from: Date, to: Date, page: number): string {
  const query = new URLSearchParams({ from: from.toISOString(), to: to.toISOString(), page: String(page), page_size: String(TECHNICAL_EVENTS_PAGE_SIZE) });
  return `/technical-events?${query}`;
}

/** One page of the log over a period; the previous page stays shown while the next one loads. */
export function useTechnicalEvents(bounds: { from: Date; to: Date }, page: number, enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('technicalEvents', token, bounds.from.toISOString(), bounds.to.toISOString(), page),
    enabled: enabled && token !== null,
    queryFn: () => callService<TechnicalEventPage>(technicalEventsPath(bounds.from, bounds.to, page)),
    placeholderData: (previous) => previous,
  });
}
