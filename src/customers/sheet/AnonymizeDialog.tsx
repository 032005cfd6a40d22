import { useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { Callout, ConfirmDialog, Text, useSingleRun } from '../../components';
import { useSession } from '../../services/session.service.ts';
import { anonymizeCustomer, refreshCustomers } from '../customers.api.ts';

/** The irreversible erasure, confirmed; one request at a time, then back to the refreshed list. */
export function AnonymizeDialog({ customerId, onClose, onDone }: { customerId: string; onClose(): void; onDone(): void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const { token } = useSession();
  const { busy, failed, run: confirm } = useSingleRun(async () => {
    await anonymizeCustomer(customerId);
    await refreshCustomers(client, token);
    onDone();
  });
  return (
    <ConfirmDialog
      onClose={onClose}
      title={t('customer_sheet.action_anonymize')}
      testId="customer-anonymize-dialog"
      cancelLabel={t('customer_sheet.cancel')}
      confirmLabel={t('customer_sheet.anonymize_confirm_button')}
      onConfirm={() => void confirm()}
      tone="negative"
      busy={busy}
      confirmTestId="customer-anonymize-confirm"
    >
      <Text>{t('customer_sheet.anonymize_confirm')}</Text>
      {failed && (
        <Callout tone="error" testId="customer-anonymize-failed">
          {t('customer_sheet.anonymize_failed')}
        </Callout>
      )}
    </ConfirmDialog>
  );
}
