import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Segmented } from '../components';
import type { PeriodValue } from '../list-view/period.ts';
import { formatMoney, formatNumber, formatPercentage } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { Chapter } from './Chapter';
import { FiguresTable } from './FiguresTable';
import type { Basis } from './counter-figures.ts';
import { share } from './stats-figures.ts';
import { breakdownRowLabel } from './stats-labels.ts';
import { Profitability } from './Profitability';
import { breakdownCall, useStatsPair, type BreakdownRow, type StatsSummary } from './stats.service.ts';
import { TopProducts } from './TopProducts';

const ROWS_SHOWN = 8;
type Axis = 'category' | 'brand';


/** The tops, then sales and margin by category or brand, then profitability; margins only for a viewer who may see purchase prices. */
export function BreakdownChapter({ window, comparison, basis, summary, comparedSummary }: { window: PeriodValue; comparison: PeriodValue | null; basis: Basis; summary: StatsSummary; comparedSummary: StatsSummary | undefined }) {
  const { t } = useTranslation();
  const seesCosts = usePermissions().has('can_view_purchase_prices');
  const [axis, setAxis] = useState<Axis>('category');
  const [all, setAll] = useState(false);
  const { current } = useStatsPair(breakdownCall(axis), window, null);
  const rows = current.data?.rows ?? [];
  const shown = all ? rows : rows.slice(0, ROWS_SHOWN);
  const amount = (row: Pick<BreakdownRow, 'ttc_cents' | 'ht_cents'>) => (basis === 'ttc' ? row.ttc_cents : row.ht_cents);
  const total = rows.reduce(
    (sum, row) => ({ quantity: sum.quantity + row.quantity, ttc_cents: sum.ttc_cents + row.ttc_cents, ht_cents: sum.ht_cents + row.ht_cents, margin: sum.margin + (row.margin_ht_cents ?? 0), covered: sum.covered + (row.covered_ht_cents ?? 0) }),
    { quantity: 0, ttc_cents: 0, ht_cents: 0, margin: 0, covered: 0 },
  );
  const margins = seesCosts && rows.every((row) => row.margin_ht_cents !== null);
  const marginCells = (margin: number, covered: number) =>
    margins && [<td key="margin">{formatMoney(margin)}</td>, <td key="rate">{covered === 0 ? '—' : formatPercentage(share(margin, covered))}</td>];
  return (
    <Chapter testId="chapter-products" title={t('stats.chapter_products')} question={t('stats.chapter_products_question')}>
      <TopProducts window={window} comparison={comparison} basis={basis} summary={summary} comparedSummary={comparedSummary} />
      <Segmented
        size="sm"
        label={t('stats.breakdown_by')}
        value={axis}
        onChange={setAxis}
        options={[
          { value: 'category', label: t('stats.breakdown_by_category'), testId: 'breakdown-by-category' },
          { value: 'brand', label: t('stats.breakdown_by_brand'), testId: 'breakdown-by-brand' },
        ]}
      />
      {current.error ? (
        <Callout tone="error">{t('stats.failed', { reason: current.error.message })}</Callout>
      ) : (
        <FiguresTable caption={t('stats.breakdown_title')} columns={[null, t('stats.col_quantity'), t('stats.col_revenue_basis', { basis: t(basis === 'ttc' ? 'stats.basis_ttc' : 'stats.basis_ht') }), ...(margins ? [t('stats.col_margin'), t('stats.col_margin_rate')] : [])]} testId="breakdown">
          <tbody>
            {shown.map((row) => (
              <tr key={`${row.kind}:${row.key ?? ''}`}>
                <th scope="row">{breakdownRowLabel(row, axis, t)}</th>
                <td>{formatNumber(row.quantity)}</td>
                <td>{formatMoney(amount(row))}</td>
                {marginCells(row.margin_ht_cents ?? 0, row.covered_ht_cents ?? 0)}
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr className="tv-stats__total">
              <th scope="row">{t('stats.breakdown_total')}</th>
              <td>{formatNumber(total.quantity)}</td>
              <td>{formatMoney(amount(total))}</td>
              {marginCells(total.margin, total.covered)}
            </tr>
          </tfoot>
        </FiguresTable>
      )}
      {rows.length > ROWS_SHOWN && (
        <Button variant="link" onClick={() => setAll(!all)} testId="breakdown-more">
          {t(all ? 'stats.show_less' : 'stats.show_more')}
        </Button>
      )}
      {seesCosts && summary.profitability && <Profitability profitability={summary.profitability} />}
    </Chapter>
  );
}
