import { useTranslation } from 'react-i18next';
import { Button, HStack, Text } from '../../components';
import { InvoiceEmailButton } from '../InvoiceEmailButton';
import type { InvoiceRecord } from '../invoice-record.ts';
import { useInvoicePdfDownload } from '../use-invoice-pdf-download.ts';

/** The invoice's number with its download (once its file exists) and its e-mail, blocked with the document's reason. */
export function InvoiceRow({ invoice }: { invoice: InvoiceRecord }) {
  const { t } = useTranslation();
  const downloadPdf = useInvoicePdfDownload(invoice);
  return (
    <HStack gap="sm" wrap align="start">
      <span data-testid="sale-billing-number">
        <Text mono weight="semibold">
          {invoice.number}
        </Text>
      </span>
      {invoice.pdf_url && (
        <Button variant="outline" size="sm" onClick={downloadPdf} testId="sale-billing-download">
          {t('invoice.action_download')}
        </Button>
      )}
      <InvoiceEmailButton invoice={invoice} testId="sale-billing-email" />
    </HStack>
  );
}
