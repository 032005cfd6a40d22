import { useTranslation } from 'react-i18next';
import { ConfirmDialog, Text } from '../../components';

/** "Facturer une entreprise": the platform already e-invoices this customer; this invoice is not sent to the public portal. */
export function EInvoicingConfirm({ busy, onCancel, onConfirm }: { busy: boolean; onCancel(): void; onConfirm(): void }) {
  const { t } = useTranslation();
  return (
    <ConfirmDialog
      onClose={onCancel}
      title={t('invoice.einvoicing_confirm_title')}
      testId="invoice-einvoicing-confirm"
      cancelLabel={t('invoice.dialog_cancel')}
      confirmLabel={t('invoice.einvoicing_confirm_action')}
      onConfirm={onConfirm}
      busy={busy}
      confirmTestId="invoice-einvoicing-accept"
    >
      <Text>{t('invoice.einvoicing_confirm_message')}</Text>
    </ConfirmDialog>
  );
}
