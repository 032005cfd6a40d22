import { useTranslation } from 'react-i18next';
import { Segmented, VStack } from '../components';
import { useNavigation } from '../shell/navigation-state';
import { AccountantTab } from './AccountantTab';
import { ChartOfAccounts } from './ChartOfAccounts';

type AccountingTab = 'chart' | 'accountant';

/** The owner's accounting settings: the chart of accounts, and the accountant the files go to. */
export function AccountingSection() {
  const { t } = useTranslation();
  const { route, navigate } = useNavigation();
  const tab: AccountingTab = route.card === 'accountant' ? 'accountant' : 'chart';
  const open = (next: AccountingTab) =>
    navigate(next === 'accountant' ? { screen: 'settings', section: 'accounting', card: 'accountant' } : { screen: 'settings', section: 'accounting' });
  return (
    <VStack gap="md">
      <Segmented
        label={t('accounting.section_name')}
        size="sm"
        value={tab}
        onChange={open}
        options={[
          { value: 'chart', label: t('accounting.tab_chart'), testId: 'accounting-tab-chart' },
          { value: 'accountant', label: t('accounting.tab_accountant'), testId: 'accounting-tab-accountant' },
        ]}
      />
      {tab === 'chart' ? <ChartOfAccounts /> : <AccountantTab />}
    </VStack>
  );
}
