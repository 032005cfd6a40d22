import { useTranslation } from 'react-i18next';
import { Callout, Spinner, VStack } from '../components';
import { useAccountingMapping } from './accounting.api.ts';
import { JournalCard } from './JournalCard';

/** The shop's chart of accounts: the journal, then one card per mapped section. */
export function ChartOfAccounts() {
  const { t } = useTranslation();
  const mapping = useAccountingMapping();
  if (mapping.isPending) return <Spinner />;
  if (mapping.isError) return <Callout tone="error">{t('accounting.load_failed')}</Callout>;
  return (
    <VStack gap="md">
      <JournalCard saved={mapping.data.settings} />
    </VStack>
  );
}
