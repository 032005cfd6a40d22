import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components';
import { useCloseAction } from './close-action.ts';
import { CloseConfirmDialog } from './CloseConfirmDialog';
import type { ClosurePreview } from './closure-types.ts';

/** The day's close as one step of another flow: the confirmation, then the seal. */
export function DailyCloseButton({ preview }: { preview: ClosurePreview }) {
  const { t } = useTranslation();
  const action = useCloseAction('daily');
  const [confirming, setConfirming] = useState(false);
  return (
    <>
      <Button disabled={action.state === 'loading' || preview.entries_covered === 0} onClick={() => setConfirming(true)} testId="end-of-day-close-z">
        {t(action.state === 'loading' ? 'journal.z_closing' : action.state === 'error' ? 'journal.z_close_error' : 'journal.z_close')}
      </Button>
      <CloseConfirmDialog
        open={confirming}
        title={t('journal.z_confirm_title')}
        numberKey="journal.z_confirm_number"
        preview={preview}
        busy={action.state === 'loading'}
        onCancel={() => setConfirming(false)}
        onConfirm={() => {
          setConfirming(false);
          void action.close();
        }}
      />
    </>
  );
}
