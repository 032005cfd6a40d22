import { useTranslation } from 'react-i18next';
import type { PeriodValue } from '../list-view/period.ts';
import { formatMoney, formatNumber } from '../money';
import { topWithMoves, type Basis, type RankMove } from './counter-figures.ts';
import { breakdownCall, useStatsPair, type StatsSummary } from './stats.service.ts';

const TOP_COUNT = 5;
const articlesOf = <T extends { kind: string }>(rows: readonly T[] | undefined) => rows?.filter((row) => row.kind === 'group');

function MoveMark({ move }: { move: RankMove | null }) {
  const { t } = useTranslation();
  if (move === null) return null;
  const text = move.kind === 'new' ? t('stats.rank_new') : move.places > 0 ? t('stats.rank_up', { count: move.places }) : move.places < 0 ? t('stats.rank_down', { count: -move.places }) : t('stats.rank_same');
  return <span className={move.kind === 'moved' && move.places < 0 ? 'tv-stats__fall' : 'tv-stats__rise'}>{text}</span>;
}

interface Ranked {
  key: string | null;
  label: string;
  quantity: number;
  ttc_cents: number;
  ht_cents: number;
}

/** The first entries of a ranking, each with its move against the compared one. */
function RankedTable<T extends Ranked>({ title, testId, rows, compared, basis }: { title: string; testId: string; rows: readonly T[]; compared: readonly T[] | undefined; basis: Basis }) {
  const { t } = useTranslation();
  const top = topWithMoves(rows, compared, TOP_COUNT);
  return (
    <table className="tv-stats__table" data-testid={testId}>
      <caption>{title}</caption>
      <tbody>
        {top.length === 0 ? (
          <tr>
            <td className="tv-stats__muted">{t('stats.nothing_sold')}</td>
          </tr>
        ) : (
          top.map(({ entry, move }, index) => (
            <tr key={entry.key}>
              <th scope="row">{`${index + 1}. ${entry.label}`}</th>
              <td>{formatNumber(entry.quantity)}</td>
              <td>{formatMoney(basis === 'ttc' ? entry.ttc_cents : entry.ht_cents)}</td>
              <td>
                <MoveMark move={move} />
              </td>
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}

/** The best-selling articles and packs of the window, each with its move against the compared window, and the rented ones. */
export function TopProducts({ window, comparison, basis, summary, comparedSummary }: { window: PeriodValue; comparison: PeriodValue | null; basis: Basis; summary: StatsSummary; comparedSummary: StatsSummary | undefined }) {
  const { t } = useTranslation();
  const { current, comparison: compared } = useStatsPair(breakdownCall('product'), window, comparison);
  const comparedRows = compared && compared.stale === current.stale ? articlesOf(compared.data?.rows) : undefined;
  return (
    <div className="tv-stats__tops">
      <RankedTable title={t('stats.top_products_title')} testId="top-products" rows={articlesOf(current.data?.rows) ?? []} compared={comparedRows} basis={basis} />
      <RankedTable title={t('stats.top_packs_title')} testId="top-packs" rows={summary.top_packs} compared={comparedSummary?.top_packs} basis={basis} />
      <table className="tv-stats__table" data-testid="top-rented">
        <caption>{t('stats.top_rented_title')}</caption>
        <tbody>
          <tr>
            <td className="tv-stats__muted">{t('stats.rentals_not_recorded')}</td>
          </tr>
        </tbody>
      </table>
    </div>
  );
}
