import { useTranslation } from 'react-i18next';
import { formatMoney, formatNumber, formatPercentage } from '../money';
import { formatFragment } from '../navigation/routes.ts';
import { Chapter } from './Chapter';
import { FiguresTable } from './FiguresTable';
import { share } from './stats-figures.ts';
import type { StatsSummary } from './stats.service.ts';

/** What discounts and refunds took from the period's takings, each as a share of revenue, and the price rules that priced lines. */
export function LeakageChapter({ summary }: { summary: StatsSummary }) {
  const { t } = useTranslation();
  const rows: [string, string, number, number][] = [
    ['discounts', 'stats.leakage_discounts', summary.ticket_discount_count, summary.ticket_discounts_ttc_cents],
    ['refunds', 'stats.leakage_refunds', summary.refund_count, summary.refunds_ttc_cents],
  ];
  return (
    <Chapter testId="chapter-leakage" title={t('stats.chapter_leakage')} question={t('stats.chapter_leakage_question')}>
      <FiguresTable columns={[null, t('stats.col_count'), t('stats.col_amount'), t('stats.col_share_of_revenue')]} testId="leakage">
        <tbody>
          {rows.map(([id, key, count, amount]) => (
            <tr key={id}>
              <th scope="row">{t(key)}</th>
              <td>{formatNumber(count)}</td>
              <td>{formatMoney(amount)}</td>
              <td>{formatPercentage(share(amount, summary.revenue_ttc_cents))}</td>
            </tr>
          ))}
        </tbody>
      </FiguresTable>
      <FiguresTable caption={t('stats.price_rules_title')} columns={[null, t('stats.col_lines'), t('stats.col_taken_off')]} testId="price-rules-applied">
        <tbody>
          {summary.price_rules.length === 0 ? (
            <tr>
              <td className="tv-stats__muted" colSpan={3}>
                {t('stats.price_rules_none')}
              </td>
            </tr>
          ) : (
            summary.price_rules.map((rule) => (
              <tr key={rule.key ?? rule.label}>
                <th scope="row">{rule.key ? <a href={formatFragment({ screen: 'settings', section: 'pricing', ruleId: rule.key })}>{rule.label}</a> : rule.label}</th>
                <td>{formatNumber(rule.line_count)}</td>
                <td>{formatMoney(rule.discount_ttc_cents)}</td>
              </tr>
            ))
          )}
        </tbody>
      </FiguresTable>
      <a className="tv-stats__link" href={formatFragment({ screen: 'settings', section: 'pricing' })} data-testid="price-rules-link">
        {t('stats.price_rules_link')}
      </a>
    </Chapter>
  );
}
