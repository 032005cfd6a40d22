import { useTranslation } from 'react-i18next';
import { Callout, ConfirmDialog, Text, useSingleRun, VStack } from '../components';
import { formatMoney } from '../money';
import type { InvoiceRecord } from './invoice-record.ts';

interface CreditNoteDialogProps {
  invoice: InvoiceRecord;
  /** Issues the credit note; a throw is a refusal. */
  onConfirm(): Promise<void>;
  onClose(): void;
}

/** The last word before a credit note cancels an invoice for good. */
export function CreditNoteDialog({ invoice, onConfirm, onClose }: CreditNoteDialogProps) {
  const { t } = useTranslation();
  const { busy, failed, run: confirm } = useSingleRun(async () => {
    await onConfirm();
    onClose();
  });
  return (
    <ConfirmDialog
      onClose={onClose}
      title={t('invoice.credit_note_confirm_title', { number: invoice.number })}
      testId="invoice-credit-note-dialog"
      cancelLabel={t('invoice.dialog_cancel')}
      confirmLabel={t('invoice.credit_note_confirm_action')}
      onConfirm={() => void confirm()}
      tone="negative"
      busy={busy}
      confirmTestId="invoice-credit-note-confirm"
    >
      <VStack gap="sm">
        <Text>{t('invoice.credit_note_confirm_body', { amount: formatMoney(invoice.total_ttc_cents) })}</Text>
        {failed && <Callout tone="error">{t('invoice.credit_note_failed')}</Callout>}
      </VStack>
    </ConfirmDialog>
  );
}
