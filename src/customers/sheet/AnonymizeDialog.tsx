import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, Dialog, DialogActions, Text } from '../../components';
import { useSession } from '../../services/session.service.ts';
import { anonymizeCustomer, refreshCustomers } from '../customers.api.ts';

/** The irreversible erasure, confirmed; one request at a time, then back to the refreshed list. */
export function AnonymizeDialog({ customerId, onClose, onDone }: { customerId: string; onClose(): void; onDone(): void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const { token } = useSession();
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const running = useRef(false);
  const confirm = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setFailed(false);
    try {
      await anonymizeCustomer(customerId);
      await refreshCustomers(client, token);
      onDone();
    } catch {
      setFailed(true);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  return (
    <Dialog
      open
      onClose={onClose}
      dismissible={!busy}
      title={t('customer_sheet.action_anonymize')}
      testId="customer-anonymize-dialog"
      footer={
        <DialogActions
          cancelLabel={t('customer_sheet.cancel')}
          onCancel={onClose}
          confirmLabel={t('customer_sheet.anonymize_confirm_button')}
          onConfirm={() => void confirm()}
          tone="negative"
          busy={busy}
          confirmTestId="customer-anonymize-confirm"
        />
      }
    >
      <Text>{t('customer_sheet.anonymize_confirm')}</Text>
      {failed && (
        <Callout tone="error" testId="customer-anonymize-failed">
          {t('customer_sheet.anonymize_failed')}
        </Callout>
      )}
    </Dialog>
  );
}
