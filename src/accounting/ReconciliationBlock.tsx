import { useTranslation } from 'react-i18next';
import { Callout, Text, VStack } from '../components';
import { dayInFigures } from '../i18n/dates.ts';
import { formatMoney } from '../money';
import type { Ventilation } from './accounting.api.ts';
import './accounting.css';
import { periodWarnings, reconciliationShown } from './export-texts.ts';

/** How the period's file compares with its closures, and what it leaves out. */
export function ReconciliationBlock({ ventilation }: { ventilation: Ventilation }) {
  const { t, i18n } = useTranslation();
  if (!reconciliationShown(ventilation)) return null;
  const reconciliation = ventilation.reconciliation;
  const warnings = periodWarnings(ventilation);
  const diff = formatMoney(reconciliation?.diff_cents ?? 0);
  const range =
    reconciliation && reconciliation.closure_count > 0
      ? reconciliation.closure_count === 1 || reconciliation.first_closure_number === reconciliation.last_closure_number
        ? t('accounting.recon_single', { number: reconciliation.first_closure_number ?? reconciliation.last_closure_number })
        : t('accounting.recon_range', { first: reconciliation.first_closure_number, last: reconciliation.last_closure_number })
      : null;
  return (
    <div className="tv-accounting__stack" data-testid="accounting-reconciliation">
      {reconciliation?.status === 'refused' ? (
        <Callout tone="error">{t('accounting.recon_refused', { amount: diff })}</Callout>
      ) : (
        reconciliation && (
          <Callout tone={reconciliation.status === 'ok' ? 'positive' : 'warning'}>
            <VStack gap="xs">
              <Text weight="semibold">{t('accounting.recon_ok')}</Text>
              <Text size="caption">{[t('accounting.recon_diff', { amount: diff }), range].filter(Boolean).join(' · ')}</Text>
            </VStack>
          </Callout>
        )
      )}
      {warnings.unsealed && (
        <Callout tone="warning">
          {t('accounting.warn_unsealed', { amount: formatMoney(warnings.unsealed.net_ttc_cents), day: dayInFigures(warnings.unsealed.since_day, i18n.language) })}
        </Callout>
      )}
      {warnings.reportedAnomaly && <Callout tone="warning">{t('accounting.warn_anomaly')}</Callout>}
      {warnings.unclassifiedCents !== 0 && <Callout tone="info">{t('accounting.warn_unclassified', { amount: formatMoney(warnings.unclassifiedCents) })}</Callout>}
    </div>
  );
}
