import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, HStack, Text } from '../components';
import { actionErrorKey } from './register-settings.logic.ts';

export interface Confirmation {
  title: string;
  message: string;
  confirmLabel: string;
  run: () => Promise<void>;
}

/** Asks before a register action that cannot be taken back; a refusal stays in the dialog. */
export function ConfirmDialog({ confirmation, onClose }: { confirmation: Confirmation | null; onClose: () => void }) {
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
  return (
    <Dialog
      open={confirmation !== null}
      onClose={close}
      dismissible={!busy}
      title={confirmation?.title}
      testId="register-confirm"
      footer={
        <HStack justify="flex-end">
          <Button variant="ghost" disabled={busy} onClick={close}>
            {t('register.cancel')}
          </Button>
          <Button tone="negative" disabled={busy} onClick={confirm} testId="register-confirm-yes">
            {confirmation?.confirmLabel}
          </Button>
        </HStack>
      }
    >
      <Text>{confirmation?.message}</Text>
      {error && <Callout tone="error">{error}</Callout>}
    </Dialog>
  );
}
