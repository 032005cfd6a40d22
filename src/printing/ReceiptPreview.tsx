import { useTranslation } from 'react-i18next';
import { Card, Text, VStack } from '../components';
import { useEstablishmentProfile } from '../services/session-queries.ts';
import { ReceiptDeliveryDefault } from '../till/receipt/ReceiptDeliveryDefault';
import { ReceiptPaper } from './ReceiptPaper';
import { useSampleRows } from './sample-receipt.ts';

interface ReceiptPreviewProps {
  receiptFooter?: string;
  showOperator?: boolean;
  /** Shops show their logo on receipts unless they turn it off. */
  showLogo?: boolean;
}

/** The shop's sample receipt on a 48-column paper, as its printer would print it. */
export function ReceiptPreview({ receiptFooter, showOperator, showLogo = true }: ReceiptPreviewProps) {
  const { t } = useTranslation();
  const logoUrl = useEstablishmentProfile().profile?.logo_url ?? null;
  const rows = useSampleRows({ withLogo: showLogo && logoUrl !== null, receiptFooter, showOperator })(48);
  if (!rows)
    return (
      <div data-testid="receipt-preview-empty">
        <Text tone="muted">{t('legal.preview_empty')}</Text>
      </div>
    );
  return <ReceiptPaper rows={rows} logoUrl={logoUrl} testId="receipt-preview" />;
}

/** The receipt settings page: how receipts reach customers, and the preview of what a receipt shows. */
export function TicketSection() {
  const { t } = useTranslation();
  return (
    <VStack gap="md">
      <ReceiptDeliveryDefault />
      <Card testId="ticket-settings">
        <VStack gap="md" align="center">
          <Text weight="semibold">{t('legal.preview_title')}</Text>
          <ReceiptPreview />
        </VStack>
      </Card>
    </VStack>
  );
}
