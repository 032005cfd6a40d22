import { useTranslation } from 'react-i18next';
import { Callout, Spinner, Text, VStack } from '../components';
import { useAccountingMapping, type ExemptRevenueAccount } from './accounting.api.ts';
import { useAccountNames } from './account-names.ts';
import { AccountRowsCard } from './AccountRowsCard';
import { JournalCard } from './JournalCard';
import { ProductAccountsCard } from './ProductAccountsCard';
import './accounting.css';

/** The shop's chart of accounts: the journal, then one card per mapped section, each saved on its own. */
export function ChartOfAccounts() {
  const { t } = useTranslation();
  const names = useAccountNames();
  const mapping = useAccountingMapping();
  if (mapping.isPending) return <Spinner />;
  if (mapping.isError) return <Callout tone="error">{t('accounting.load_failed')}</Callout>;
  const { settings, category, settlement, vat, exempt_revenue } = mapping.data;
  const exempt = (row: ExemptRevenueAccount) => ({
    name: [names.treatment(row.vat_treatment), row.rate === null ? null : names.rate(row.rate)].filter(Boolean).join(' · '),
    flag: row.needs_review ? t('accounting.needs_review') : undefined,
    // Without an account of its own, an exempt sale is booked on its shelf's revenue account.
    placeholder: t('accounting.exempt_shelf_account'),
  });
  return (
    <VStack gap="md">
      <JournalCard saved={settings} />
      <ProductAccountsCard shelves={category} />
      <AccountRowsCard section="settlement" title={t('accounting.settlement_title')} rows={settlement} view={(row) => ({ name: names.settlement(row.key) })} />
      <AccountRowsCard
        section="vat"
        title={t('accounting.vat_title')}
        rows={vat}
        view={(row) => ({ name: names.vat(row.key) })}
        empty={<Text tone="muted">{t('accounting.vat_empty')}</Text>}
      />
      {exempt_revenue.length > 0 && <AccountRowsCard section="exempt_revenue" title={t('accounting.exempt_title')} rows={exempt_revenue} view={exempt} />}
    </VStack>
  );
}
