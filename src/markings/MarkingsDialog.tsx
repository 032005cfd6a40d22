import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Dialog, Segmented } from '../components';
import { DeclaredTab } from './DeclaredTab';
import { useMarkingsCount } from './markings.api.ts';
import { PeriodTab } from './PeriodTab';
import { ToDeclareTab } from './ToDeclareTab';
import './markings.css';

type Tab = 'to_declare' | 'period' | 'declared';

/** The markings the shop declares to its identification operator: what is left, a period's file, what was declared. */
export function MarkingsDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<Tab>('to_declare');
  const count = useMarkingsCount();
  const toDeclareLabel = count.data ? t('markings.tab_to_declare_count', { count: count.data.count }) : t('markings.tab_to_declare');
  return (
    <Dialog open width={940} onClose={onClose} title={t('markings.title')} showClose testId="markings-dialog">
      <div className="tv-markings">
        <Segmented
          label={t('markings.title')}
          size="sm"
          value={tab}
          onChange={setTab}
          options={[
            { value: 'to_declare', label: toDeclareLabel, testId: 'markings-tab-to-declare' },
            { value: 'period', label: t('markings.tab_period'), testId: 'markings-tab-period' },
            { value: 'declared', label: t('markings.tab_declared'), testId: 'markings-tab-declared' },
          ]}
        />
        {tab === 'to_declare' && <ToDeclareTab count={count.data?.count ?? null} />}
        {tab === 'period' && <PeriodTab />}
        {tab === 'declared' && <DeclaredTab />}
      </div>
    </Dialog>
  );
}
