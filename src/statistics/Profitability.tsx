import { useTranslation } from 'react-i18next';
import { AmountTable } from './AmountTable';
import type { StatsSummary } from './stats.service.ts';

/** From the margin to what is left once the drawers' charges are paid: only for a viewer who may see purchase prices. */
export function Profitability({ profitability }: { profitability: NonNullable<StatsSummary['profitability']> }) {
  const { t } = useTranslation();
  return (
    <AmountTable
      testId="profitability"
      caption={t('stats.profitability_title')}
      rows={[
        [t('stats.profitability_margin'), profitability.margin_ht_cents],
        [t('stats.profitability_purchase_costs'), profitability.purchase_costs_ht_cents],
        [t('stats.profitability_charges'), -profitability.charges_outside_margin_cents],
      ]}
      total={[t('stats.profitability_net'), profitability.net_margin_ht_cents]}
    />
  );
}
