import { useTranslation } from 'react-i18next';
import { Button, Callout, Spinner, Text, VStack } from '../components';
import { PdfPages } from '../documents/PdfPages';
import type { InvoiceRecord } from './invoice-record.ts';
import { useInvoicePreview } from './invoices.api.ts';

const STATUS_NOTICE = { pending: 'invoice.pdf_pending', failed: 'invoice.pdf_failed', done: 'invoice.pdf_missing' } as const;

interface InvoicePdfProps {
  invoice: InvoiceRecord;
  onRegenerate(): void;
  regenerating: boolean;
}

/** The document's PDF drawn in the panel once made; until then, or when it failed, why not and a way to make it again. */
export function InvoicePdf({ invoice, onRegenerate, regenerating }: InvoicePdfProps) {
  const { t } = useTranslation();
  if (invoice.pdf_status === 'done' && invoice.pdf_url) return <Preview invoice={invoice} />;
  return (
    <Callout tone={invoice.pdf_status === 'pending' ? 'info' : 'warning'}>
      <VStack gap="sm" align="flex-start">
        <Text>{t(STATUS_NOTICE[invoice.pdf_status])}</Text>
        <Button variant="secondary" size="sm" onClick={onRegenerate} disabled={regenerating} testId="invoice-pdf-regenerate">
          {t('invoice.pdf_regenerate')}
        </Button>
      </VStack>
    </Callout>
  );
}

function Preview({ invoice }: { invoice: InvoiceRecord }) {
  const { t } = useTranslation();
  const preview = useInvoicePreview(invoice);
  if (preview.isError) {
    return (
      <Callout tone="warning">
        <VStack gap="sm" align="flex-start">
          <Text>{t('invoice.pdf_preview_failed')}</Text>
          <Button variant="secondary" size="sm" onClick={() => void preview.refetch()} testId="invoice-pdf-retry">
            {t('common.retry')}
          </Button>
        </VStack>
      </Callout>
    );
  }
  if (!preview.data) return <Spinner />;
  return <PdfPages file={preview.data} documentNumber={invoice.number} className="tv-invoice-panel__pdf" />;
}
