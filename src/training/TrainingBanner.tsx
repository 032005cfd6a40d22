import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout } from '../components';
import { managedReload } from '../services/managed-reload.ts';
import { clearServerCache } from '../services/session.service.ts';
import { leaveTraining } from './training.logic.ts';

/** Names the supervisor while the till practises in the twin, and leads back to the real shop. */
export function TrainingBanner({ supervisorName }: { supervisorName: string }) {
  const { t } = useTranslation();
  const [leaving, setLeaving] = useState(false);
  const leave = () => {
    setLeaving(true);
    void leaveTraining().then(() => {
      clearServerCache();
      managedReload();
    });
  };
  return (
    <Callout
      tone="training"
      testId="training-banner"
      action={
        <Button size="sm" tone="training" disabled={leaving} onClick={leave} testId="training-leave">
          {t('training.leave')}
        </Button>
      }
    >
      {t('training.banner', { name: supervisorName })}
    </Callout>
  );
}
