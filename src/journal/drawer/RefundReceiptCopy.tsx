import { useTranslation } from 'react-i18next';
import { Button, HStack } from '../../components';
import { EmailSendButton } from '../../email/EmailSendButton';
import { useReceiptPrintAction } from '../../printing/flows/receipt-print.ts';
import { PrintStatus } from '../../till/receipt/ReceiptDeliveryPanel';
import { DrawerSection } from './drawer-parts';

/** A copy of the refund's receipt, printed or e-mailed. */
export function RefundReceiptCopy({ refundId, receiptNumber }: { refundId: string; receiptNumber: string }) {
  const { t } = useTranslation();
  const print = useReceiptPrintAction();
  const run = () => void print.run([{ kind: 'refund', id: refundId, receiptNumber }]);
  return (
    <DrawerSection title={t('journal.drawer_refund_receipt')} testId="refund-entry-receipt">
      <HStack gap="sm" wrap>
        <Button variant="outline" size="sm" onClick={run} disabled={print.step === 'working'} testId="refund-entry-print">
          {t('journal.drawer_receipt_print')}
        </Button>
        <EmailSendButton target={{ kind: 'refund_receipt', id: refundId }} testId="refund-entry-email" />
      </HStack>
      {print.step !== 'idle' && <PrintStatus print={print} onRetry={run} />}
    </DrawerSection>
  );
}
