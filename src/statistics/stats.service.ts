import { keepPreviousData, queryOptions, useQuery, type QueryClient } from '@tanstack/react-query';
import type { PeriodValue } from '../list-view/period.ts';
import { shopTimeZone } from '../money';
import { queryKey, type KeyName } from '../services/query-keys.ts';
import { callService, ServiceAnswerError } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { windowBounds } from './stats-period.ts';

/** The viewer's role may not look back that far: a refusal to show as such, not a failure. */
export class StatsScopeError extends Error {
  constructor() {
    super('STATS_PERIOD_OUT_OF_SCOPE');
    this.name = 'StatsScopeError';
  }
}

export interface PaymentMethodFigure {
  method: string;
  amount_cents: number;
  count: number;
  schemes: { scheme: string; amount_cents: number; count: number }[];
}

export interface StatsSummary {
  from: string;
  to: string;
  revenue_ttc_cents: number;
  revenue_ht_cents: number;
  counter_ttc_cents: number;
  counter_ht_cents: number;
  online_ttc_cents: number;
  online_ht_cents: number;
  ticket_count: number;
  refunds_ttc_cents: number;
  refund_count: number;
  ticket_discounts_ttc_cents: number;
  ticket_discount_count: number;
  /** Null for a viewer who may not see purchase prices. */
  margin_ht_cents: number | null;
  margin_covered_ht_cents: number | null;
  payment_methods: PaymentMethodFigure[];
  vat_bands: { vat_rate: number; vat_scheme: 'normal' | 'margin'; ht_cents: number; vat_cents: number; ttc_cents: number }[];
  daily: { day: string; ttc_cents: number; ht_cents: number; ticket_count: number }[];
  hourly: { weekday: number; hour: number; ttc_cents: number; ticket_count: number }[];
  reconciliation: {
    z_gross_ttc_cents: number;
    refunds_ttc_cents: number;
    regularisations_ttc_cents: number;
    bookings_ttc_cents: number;
    open_sessions_ttc_cents: number;
    net_ttc_cents: number;
    partial_day: boolean;
  } | null;
  top_packs: { key: string; label: string; quantity: number; ttc_cents: number; ht_cents: number }[];
  /** The price rules that priced lines, and what they took off the list prices. */
  price_rules: { key: string | null; label: string; line_count: number; discount_ttc_cents: number }[];
  /** Null for a viewer who may not see purchase prices. */
  profitability: { margin_ht_cents: number; purchase_costs_ht_cents: number; charges_outside_margin_cents: number; net_margin_ht_cents: number } | null;
  funnel: { counter_collected_ttc_cents: number; online_collected_ttc_cents: number; booked_ttc_cents: number; bookings_recorded: boolean };
}

export type BreakdownAxis = 'category' | 'brand' | 'product';
export interface BreakdownRow {
  key: string | null;
  label: string;
  kind: 'group' | 'unclassified' | 'non_article';
  quantity: number;
  ttc_cents: number;
  ht_cents: number;
  margin_ht_cents: number | null;
  covered_ht_cents: number | null;
}
export interface StatsBreakdown {
  from: string;
  to: string;
  by: BreakdownAxis;
  rows: BreakdownRow[];
}

interface Activity {
  ticket_count: number;
  revenue_cents: number;
}
export interface StatsOperators {
  operators: (Activity & { user_id: string; name: string; role: string })[];
  unattributed: Activity;
}
export interface StatsRegisters {
  registers: (Activity & { register_id: string; label: string })[];
  unattributed: Activity;
}

/** How a failure other than a scope refusal reads: the body's text, or only the status. */
type FailureWording = 'body' | 'status';

async function fetchStats<T>(path: string, bounds: { from: Date; to: Date }, wording: FailureWording, extra: Record<string, string> = {}): Promise<T> {
  const query = new URLSearchParams({ from: bounds.from.toISOString(), to: bounds.to.toISOString(), ...extra });
  try {
    return await callService<T>(`${path}?${query}`);
  } catch (error) {
    if (!(error instanceof ServiceAnswerError)) throw error;
    if (error.status === 403 && error.message.includes('STATS_PERIOD_OUT_OF_SCOPE')) throw new StatsScopeError();
    throw new Error(wording === 'body' ? error.message : `HTTP ${error.status}`);
  }
}

/** One statistics call: its cache key, and how its answer is fetched for the bounds of a window. */
interface StatsCall<T> {
  key: KeyName;
  parameters: readonly string[];
  fetch(bounds: { from: Date; to: Date }): Promise<T>;
}

export const summaryCall: StatsCall<StatsSummary> = { key: 'statsSummary', parameters: [], fetch: (bounds) => fetchStats('/stats/summary', bounds, 'body') };
export const breakdownCall = (by: BreakdownAxis): StatsCall<StatsBreakdown> => ({
  key: 'statsBreakdown',
  parameters: [by],
  fetch: (bounds) => fetchStats('/stats/breakdown', bounds, 'body', { by }),
});
export const operatorsCall: StatsCall<StatsOperators> = { key: 'operatorActivity', parameters: [], fetch: (bounds) => fetchStats('/stats/operators', bounds, 'status') };
export const registersCall: StatsCall<StatsRegisters> = { key: 'registerActivity', parameters: [], fetch: (bounds) => fetchStats('/stats/registers', bounds, 'status') };

/** A workshop or rentals answer over a window: this service records none of their figures yet. */
export interface ActivityPeriod {
  from: string;
  to: string;
  recorded: boolean;
}
export type StatsActivity = 'workshop' | 'rentals';
export const activityCall = (activity: StatsActivity): StatsCall<ActivityPeriod> => ({
  key: activity === 'workshop' ? 'statsWorkshop' : 'statsRentals',
  parameters: [],
  fetch: (bounds) => fetchStats(`/stats/${activity}`, bounds, 'body'),
});

/** Whether the shop runs an activity, which shows its tab, and whether anything of it is recorded. */
export function useActivityNow(activity: StatsActivity, enabled: boolean) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey(activity === 'workshop' ? 'statsWorkshopNow' : 'statsRentalsNow', token),
    queryFn: () => callService<{ offered: boolean; recorded: boolean }>(`/stats/${activity}/now`),
    enabled: enabled && token !== null,
  });
}

const EXPORT_REUSE_MS = 60_000;

/** A window's query, keyed by its bounds in epoch milliseconds. A scope refusal is an answer: it is not retried. */
export function statsQuery<T>(call: StatsCall<T>, token: string | null, window: PeriodValue, timeZone: string) {
  const bounds = windowBounds(window, timeZone);
  return queryOptions({
    queryKey: queryKey(call.key, token, ...call.parameters, bounds.from.getTime(), bounds.to.getTime()),
    queryFn: () => call.fetch(bounds),
    retry: (failures: number, error: Error) => !(error instanceof StatsScopeError) && failures < 2,
  });
}

/** An export's figures: the cached answer when younger than a minute, else a fresh one. */
export const statsForExport = <T,>(client: QueryClient, call: StatsCall<T>, token: string | null, window: PeriodValue, timeZone: string): Promise<T> =>
  client.fetchQuery({ ...statsQuery(call, token, window, timeZone), staleTime: EXPORT_REUSE_MS });

export interface StatsReading<T> {
  data: T | undefined;
  /** The figures shown belong to the window before: the new one is loading. */
  stale: boolean;
  scopeRefused: boolean;
  error: Error | null;
}

function reading<T>(query: { data: T | undefined; isPlaceholderData: boolean; error: Error | null }): StatsReading<T> {
  const scopeRefused = query.error instanceof StatsScopeError;
  return { data: scopeRefused ? undefined : query.data, stale: query.isPlaceholderData, scopeRefused, error: scopeRefused ? null : query.error };
}

/**
 * The figures of a window and of its comparison, as two cached queries. While a new window loads,
 * the previous answer stays, marked stale.
 */
export function useStatsPair<T>(call: StatsCall<T>, window: PeriodValue, comparison: PeriodValue | null) {
  const { token } = useSession();
  const timeZone = shopTimeZone();
  const current = useQuery({ ...statsQuery(call, token, window, timeZone), placeholderData: keepPreviousData });
  const compared = useQuery({
    ...statsQuery(call, token, comparison ?? window, timeZone),
    placeholderData: keepPreviousData,
    enabled: comparison !== null,
  });
  return { current: reading(current), comparison: comparison === null ? null : reading(compared) };
}
