import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, ConfirmDialog, Text } from '../components';
import { actionErrorKey } from './register-settings.logic.ts';

export interface Confirmation {
  title: string;
  message: string;
  confirmLabel: string;
  run: () => Promise<void>;
}

/** Asks before a register action that cannot be taken back; a refusal stays in the dialog. */
export function RegisterConfirmDialog({ confirmation, onClose }: { confirmation: Confirmation | null; onClose: () => void }) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const close = () => {
    setError(null);
    onClose();
  };
  const confirm = () => {
    if (!confirmation) return;
    setBusy(true);
    setError(null);
    confirmation.run().then(
      () => {
        setBusy(false);
        close();
      },
      (failure: unknown) => {
        setBusy(false);
        setError(t(actionErrorKey(failure)));
      },
    );
  };
  if (!confirmation) return null;
  return (
    <ConfirmDialog
      onClose={close}
      title={confirmation.title}
      testId="register-confirm"
      cancelLabel={t('register.cancel')}
      confirmLabel={confirmation.confirmLabel}
      onConfirm={confirm}
      tone="negative"
      busy={busy}
      confirmTestId="register-confirm-yes"
    >
      <Text>{confirmation.message}</Text>
      {error && <Callout tone="error">{error}</Callout>}
    </ConfirmDialog>
  );
}
