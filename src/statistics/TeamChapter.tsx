import { useTranslation } from 'react-i18next';
import { Callout } from '../components';
import type { PeriodValue } from '../list-view/period.ts';
import { formatMoney, formatNumber, formatPercentage } from '../money';
import { Chapter } from './Chapter';
import { FiguresTable } from './FiguresTable';
import { averageBasket, share } from './stats-figures.ts';
import { operatorsCall, registersCall, useStatsPair, type StatsReading } from './stats.service.ts';

interface ActivityRow {
  key: string;
  name: string;
  ticket_count: number;
  revenue_cents: number;
}

function ActivityTable({ title, reading, rows, testId }: { title: string; reading: StatsReading<unknown>; rows: ActivityRow[]; testId: string }) {
  const { t } = useTranslation();
  if (reading.error) return <Callout tone="error">{t('stats.failed', { reason: reading.error.message })}</Callout>;
  const total = rows.reduce((sum, row) => sum + row.revenue_cents, 0);
  return (
    <FiguresTable caption={title} columns={[null, t('stats.col_tickets'), t('stats.col_revenue'), t('stats.col_basket'), t('stats.col_share')]} testId={testId}>
      <tbody>
        {rows.map((row) => (
          <tr key={row.key}>
            <th scope="row">{row.name}</th>
            <td>{formatNumber(row.ticket_count)}</td>
            <td>{formatMoney(row.revenue_cents)}</td>
            <td>{formatMoney(averageBasket(row.revenue_cents, row.ticket_count))}</td>
            <td>{formatPercentage(share(row.revenue_cents, total))}</td>
          </tr>
        ))}
      </tbody>
    </FiguresTable>
  );
}

/** Tickets and takings per person and per register, with what nobody the shop knows took. */
export function TeamChapter({ window }: { window: PeriodValue }) {
  const { t } = useTranslation();
  const operators = useStatsPair(operatorsCall, window, null).current;
  const registers = useStatsPair(registersCall, window, null).current;
  const unattributed = (activity: { ticket_count: number; revenue_cents: number } | undefined): ActivityRow[] =>
    activity && activity.ticket_count > 0 ? [{ key: 'unattributed', name: t('stats.unattributed'), ...activity }] : [];
  return (
    <Chapter testId="chapter-team" title={t('stats.chapter_team')} question={t('stats.chapter_team_question')}>
      <div className="tv-stats__pair">
        <ActivityTable
          testId="operator-activity"
          title={t('stats.operator_activity_title')}
          reading={operators}
          rows={[...(operators.data?.operators ?? []).map((row) => ({ key: row.user_id, ...row })), ...unattributed(operators.data?.unattributed)]}
        />
        <ActivityTable
          testId="register-activity"
          title={t('stats.register_activity_title')}
          reading={registers}
          rows={[...(registers.data?.registers ?? []).map((row) => ({ key: row.register_id, name: row.label, ...row })), ...unattributed(registers.data?.unattributed)]}
        />
      </div>
    </Chapter>
  );
}
