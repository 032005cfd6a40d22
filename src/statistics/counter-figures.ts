import { businessDayOf } from '@tarvo/caisse-core';
import type { PeriodValue } from '../list-view/period.ts';
import { averageBasket, share } from './stats-figures.ts';
import type { Bucket } from './stats-period.ts';
import type { StatsSummary } from './stats.service.ts';

export type Basis = 'ttc' | 'ht';

/** The counter's key figures in a basis; the margin only when the answer holds it. */
export function keyFigures(summary: StatsSummary, basis: Basis) {
  const revenue = basis === 'ttc' ? summary.revenue_ttc_cents : summary.revenue_ht_cents;
  return {
    revenue,
    counter: basis === 'ttc' ? summary.counter_ttc_cents : summary.counter_ht_cents,
    online: basis === 'ttc' ? summary.online_ttc_cents : summary.online_ht_cents,
    tickets: summary.ticket_count,
    averageBasket: averageBasket(basis === 'ttc' ? summary.counter_ttc_cents : summary.counter_ht_cents, summary.ticket_count),
    margin: summary.margin_ht_cents,
    /** The share of HT sales whose purchase price is known, in percent. */
    marginCoverage: summary.margin_covered_ht_cents === null ? null : share(summary.margin_covered_ht_cents, summary.counter_ht_cents),
  };
}

/** Each bucket's takings in a basis, from the answer's local days. */
export function bucketAmounts(summary: StatsSummary | undefined, drawn: readonly Pick<Bucket, 'firstDay' | 'lastDay'>[], basis: Basis): number[] {
  return drawn.map((bucket) =>
    (summary?.daily ?? [])
      .filter((day) => day.day >= bucket.firstDay && day.day <= bucket.lastDay)
      .reduce((total, day) => total + (basis === 'ttc' ? day.ttc_cents : day.ht_cents), 0),
  );
}

/** Whether a bucket is worth drilling into: it holds more than the one day already shown. */
export const canDrill = (window: PeriodValue, bucket: Pick<Bucket, 'firstDay' | 'lastDay' | 'isFuture'>) =>
  !bucket.isFuture && !(window.from >= bucket.firstDay && window.to <= bucket.lastDay);

/** The local days an answer covers, from the instants it was asked for. */
export const windowOfAnswer = (answer: { from: string; to: string }, timeZone: string): PeriodValue => ({
  from: businessDayOf(new Date(answer.from), timeZone),
  to: businessDayOf(new Date(answer.to), timeZone),
  preset: 'custom',
});

/** How far an entry moved in a ranking against the compared one: up (positive), down, or new. */
export type RankMove = { kind: 'new' } | { kind: 'moved'; places: number };

/** The first entries of a ranking by amount, each with its move against the compared ranking. */
export function topWithMoves<T extends { key: string | null }>(current: readonly T[], compared: readonly T[] | undefined, count: number): { entry: T; move: RankMove | null }[] {
  const before = new Map((compared ?? []).map((entry, index) => [entry.key, index]));
  return current.slice(0, count).map((entry, index) => {
    if (compared === undefined) return { entry, move: null };
    const was = before.get(entry.key);
    return { entry, move: was === undefined ? { kind: 'new' } : { kind: 'moved', places: was - index } };
  });
}
