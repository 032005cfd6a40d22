import { useTranslation } from 'react-i18next';
import { AmountTable } from './AmountTable';
import type { StatsSummary } from './stats.service.ts';

/** From the Z totals of the closed sessions to the period's revenue, once a session of it is closed. */
export function Reconciliation({ reconciliation }: { reconciliation: NonNullable<StatsSummary['reconciliation']> }) {
  const { t } = useTranslation();
  return (
    <div data-testid="reconciliation">
      <AmountTable
        caption={t('stats.reconciliation_title')}
        rows={[
          [t('stats.reconciliation_z_gross'), reconciliation.z_gross_ttc_cents],
          [t('stats.reconciliation_open_sessions'), reconciliation.open_sessions_ttc_cents],
          [t('stats.reconciliation_refunds'), -reconciliation.refunds_ttc_cents],
          [t('stats.reconciliation_regularisations'), reconciliation.regularisations_ttc_cents],
          [t('stats.reconciliation_bookings'), reconciliation.bookings_ttc_cents],
        ]}
        total={[t('stats.reconciliation_net'), reconciliation.net_ttc_cents]}
      />
      {reconciliation.partial_day && <p className="tv-stats__muted">{t('stats.reconciliation_partial')}</p>}
    </div>
  );
}
