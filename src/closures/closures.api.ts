/** The closures the service seals and reports, and the shop's closure schedule. */
import { useQuery } from '@tanstack/react-query';
import type { ClosureTarget } from '../printing/flows/closure-print.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import type { ClosureList, ClosurePreview, ClosureReport, ClosureRow, ClosureSchedule, ClosureScope } from './closure-types.ts';

export interface ClosureListFilter {
  /** Days of the daily scope's period; null for every day. */
  days: { from: string; to: string } | null;
  closer: string | null;
}

/** The list's address: the period and the closer apply to days only. */
export function closureListPath(scope: ClosureScope, filter: ClosureListFilter): string {
  const params = new URLSearchParams();
  if (scope === 'daily') {
    if (filter.days) {
      params.set('from_day', filter.days.from);
      params.set('to_day', filter.days.to);
    }
    if (filter.closer) params.set('closed_by', filter.closer);
  }
  const search = params.toString();
  return `/fiscal-closures/${scope}${search ? `?${search}` : ''}`;
}

export function useClosurePreview(scope: ClosureScope, enabled = true) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('closurePreview', token, scope),
    enabled: token !== null && enabled,
    queryFn: () => callService<ClosurePreview>(`/fiscal-closures/${scope}/preview`),
  });
}

export function useClosureList(scope: ClosureScope, filter: ClosureListFilter, enabled = true) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('fiscalClosures', token, scope, filter),
    enabled: token !== null && enabled,
    queryFn: () => callService<ClosureList>(closureListPath(scope, filter)),
    // A new filter of the same scope keeps the rows shown until its answer comes.
    placeholderData: (previous, query) => (query?.queryKey[3] === scope ? previous : undefined),
  });
}

export const closeClosure = (scope: ClosureScope) => callService<ClosureRow>(`/fiscal-closures/${scope}/close`, { body: {} });

export const LIVE_REFRESH_MS = 30_000;

export function useClosureReport(target: ClosureTarget) {
  const { token } = useSession();
  const live = target.kind === 'live';
  return useQuery({
    queryKey: live ? queryKey('closureLiveReport', token) : queryKey('closureReport', token, target.periodType, target.closureNumber),
    enabled: token !== null,
    queryFn: () =>
      callService<ClosureReport>(live ? '/fiscal-closures/daily/live' : `/fiscal-closures/${target.periodType}/${target.closureNumber}/report`),
    refetchInterval: live ? LIVE_REFRESH_MS : false,
    retry: false,
  });
}

export interface ScheduleReply extends ClosureSchedule {
  timezone: string;
}

export const closureSchedule = () => callService<ScheduleReply>('/establishments/me/closure-schedule');
export const saveClosureSchedule = (schedule: ClosureSchedule) =>
  callService<ScheduleReply>('/establishments/me/closure-schedule', { method: 'PUT', body: schedule });
