import { useTranslation } from 'react-i18next';
import { Dialog, DialogActions, Text } from '../../components';

/** "Facturer une entreprise": the platform already e-invoices this customer; this invoice is not sent to the public portal. */
export function EInvoicingConfirm({ busy, onCancel, onConfirm }: { busy: boolean; onCancel(): void; onConfirm(): void }) {
  const { t } = useTranslation();
  return (
    <Dialog
      open
      onClose={onCancel}
      dismissible={!busy}
      title={t('invoice.einvoicing_confirm_title')}
      testId="invoice-einvoicing-confirm"
      footer={<DialogActions cancelLabel={t('invoice.dialog_cancel')} onCancel={onCancel} confirmLabel={t('invoice.einvoicing_confirm_action')} onConfirm={onConfirm} busy={busy} confirmTestId="invoice-einvoicing-accept" />}
    >
      <Text>{t('invoice.einvoicing_confirm_message')}</Text>
    </Dialog>
  );
}
