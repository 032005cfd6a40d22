import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, HStack, Spinner, Text, VStack } from '../../components';
import { EmailSendButton } from '../../email/EmailSendButton';
import { useGiftReceiptAction } from '../../printing/flows/gift-receipt.ts';
import { useReceiptPrintAction } from '../../printing/flows/receipt-print.ts';
import { useQrLink } from '../../till/receipt/qr-link.ts';
import { PrintStatus, QrCodeView } from '../../till/receipt/ReceiptDeliveryPanel';
import { DrawerSection } from './drawer-parts';

/** Copies of a recorded sale's receipt (printed, e-mailed, as a QR code), and its gift receipt when a line qualifies. */
export function ReceiptCopies({ saleId, receiptNumber, giftReceipt }: { saleId: string; receiptNumber: string; giftReceipt: boolean }) {
  const { t } = useTranslation();
  const print = useReceiptPrintAction();
  const qr = useQrLink(saleId);
  const gift = useGiftReceiptAction(saleId, receiptNumber);
  const [shown, setShown] = useState<'print' | 'qr' | null>(null);
  const reprint = () => {
    setShown('print');
    void print.run([{ kind: 'sale', id: saleId, receiptNumber }]);
  };
  return (
    <DrawerSection title={t('journal.drawer_receipt_copies')} testId="sale-drawer-receipts">
      <HStack gap="sm" wrap>
        <Button variant="outline" size="sm" onClick={reprint} disabled={print.step === 'working'} testId="sale-drawer-print">
          {t('journal.drawer_receipt_print')}
        </Button>
        <EmailSendButton target={{ kind: 'receipt', id: saleId }} testId="sale-drawer-email" />
        <Button
          variant="outline"
          size="sm"
          onClick={() => {
            setShown('qr');
            if (qr.step === 'idle') void qr.run();
          }}
          testId="sale-drawer-qr"
        >
          {t('journal.drawer_receipt_qr')}
        </Button>
      </HStack>
      {shown === 'print' && <PrintStatus print={print} onRetry={reprint} />}
      {shown === 'qr' && <QrCodeView qr={qr} />}
      {giftReceipt && (
        <VStack gap="xs" align="start">
          <Button variant="outline" size="sm" onClick={() => void gift.run()} disabled={gift.step === 'working'} testId="sale-drawer-gift-receipt">
            {gift.step === 'working' ? <Spinner /> : t(gift.buttonKey)}
          </Button>
          {gift.status.textKey && (
            <Text size="caption" tone={gift.step === 'failed' ? 'danger' : 'muted'}>
              {t(gift.status.textKey)}
            </Text>
          )}
        </VStack>
      )}
    </DrawerSection>
  );
}
