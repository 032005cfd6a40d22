import { useTranslation } from 'react-i18next';
import { formatMoney } from '../money';
import type { StatsSummary } from './stats.service.ts';

/** From the Z totals of the closed sessions to the period's revenue, once a session of it is closed. */
export function Reconciliation({ reconciliation }: { reconciliation: NonNullable<StatsSummary['reconciliation']> }) {
  const { t } = useTranslation();
  const rows: [string, number][] = [
    ['stats.reconciliation_z_gross', reconciliation.z_gross_ttc_cents],
    ['stats.reconciliation_open_sessions', reconciliation.open_sessions_ttc_cents],
    ['stats.reconciliation_refunds', -reconciliation.refunds_ttc_cents],
    ['stats.reconciliation_regularisations', reconciliation.regularisations_ttc_cents],
    ['stats.reconciliation_bookings', reconciliation.bookings_ttc_cents],
  ];
  return (
    <div data-testid="reconciliation">
    <table className="tv-stats__table">
      <caption>{t('stats.reconciliation_title')}</caption>
      <tbody>
        {rows.map(([key, amount]) => (
          <tr key={key}>
            <th scope="row">{t(key)}</th>
            <td>{formatMoney(amount)}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr className="tv-stats__total">
          <th scope="row">{t('stats.reconciliation_net')}</th>
          <td>{formatMoney(reconciliation.net_ttc_cents)}</td>
        </tr>
      </tfoot>
    </table>
    {reconciliation.partial_day && <p className="tv-stats__muted">{t('stats.reconciliation_partial')}</p>}
    </div>
  );
}
