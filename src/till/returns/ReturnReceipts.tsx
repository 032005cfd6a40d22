import { useTranslation } from 'react-i18next';
import { Button, HStack, Spinner } from '../../components';
import { useReceiptPrintAction, type ReceiptDocument } from '../../printing/flows/receipt-print.ts';
import { useTillKeys } from '../keys/use-till-keys.ts';
import { PrintStatus } from '../receipt/ReceiptDeliveryPanel';
import type { RecordedReturn } from './returns.api.ts';

/** The receipts a recorded return hands over: its refund's, and the new sale's of an exchange. */
export function returnReceiptDocuments(done: RecordedReturn): ReceiptDocument[] {
  const refund: ReceiptDocument = { kind: 'refund', id: done.refund.journal_entry_id, receiptNumber: done.refund_receipt_number };
  return done.sale ? [refund, { kind: 'sale', id: done.sale.id, receiptNumber: done.sale.receipt_number }] : [refund];
}

/** Prints the return's receipts (on the receipt printer, else as PDF files), also with R. */
export function ReturnReceipts({ done }: { done: RecordedReturn }) {
  const { t } = useTranslation();
  const print = useReceiptPrintAction();
  const run = () => void print.run(returnReceiptDocuments(done));
  useTillKeys({ r: run });
  return (
    <>
      <HStack gap="sm" align="center" wrap>
        <Button variant="outline" onClick={run} disabled={print.step === 'working'} testId="return-done-print" title={`${t('return.done_print')} (R)`}>
          {print.step === 'working' ? <Spinner /> : t('return.done_print')}
        </Button>
      </HStack>
      {print.step !== 'idle' && <PrintStatus print={print} onRetry={run} />}
    </>
  );
}
