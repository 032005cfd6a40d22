import { useTranslation } from 'react-i18next';
import type { PeriodValue } from '../list-view/period.ts';
import { formatMoney, formatNumber } from '../money';
import { topWithMoves, type Basis, type RankMove } from './counter-figures.ts';
import { breakdownCall, useStatsPair } from './stats.service.ts';

const TOP_COUNT = 5;
const articlesOf = <T extends { kind: string }>(rows: readonly T[] | undefined) => rows?.filter((row) => row.kind === 'group');

function MoveMark({ move }: { move: RankMove | null }) {
  const { t } = useTranslation();
  if (move === null) return null;
  const text = move.kind === 'new' ? t('stats.rank_new') : move.places > 0 ? t('stats.rank_up', { count: move.places }) : move.places < 0 ? t('stats.rank_down', { count: -move.places }) : t('stats.rank_same');
  return <span className={move.kind === 'moved' && move.places < 0 ? 'tv-stats__fall' : 'tv-stats__rise'}>{text}</span>;
}

/** The best-selling articles of the window, each with its move against the compared window. */
export function TopProducts({ window, comparison, basis }: { window: PeriodValue; comparison: PeriodValue | null; basis: Basis }) {
  const { t } = useTranslation();
  const { current, comparison: compared } = useStatsPair(breakdownCall('product'), window, comparison);
  const comparedRows = compared && compared.stale === current.stale ? articlesOf(compared.data?.rows) : undefined;
  const top = topWithMoves(articlesOf(current.data?.rows) ?? [], comparedRows, TOP_COUNT);
  return (
    <table className="tv-stats__table" data-testid="top-products">
      <caption>{t('stats.top_products_title')}</caption>
      <tbody>
        {top.map(({ entry, move }, index) => (
          <tr key={entry.key}>
            <th scope="row">{`${index + 1}. ${entry.label}`}</th>
            <td>{formatNumber(entry.quantity)}</td>
            <td>{formatMoney(basis === 'ttc' ? entry.ttc_cents : entry.ht_cents)}</td>
            <td>
              <MoveMark move={move} />
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
