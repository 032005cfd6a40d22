import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Spinner, Text } from '../components';
import { useDownloadNotice } from '../documents/use-download-notice.ts';
import { refusalText } from '../errors/refusal-text.ts';
import { formatMoney } from '../money';
import { shortDate } from './invoice-texts.ts';
import { InvoicePanelFrame } from './InvoicePanelFrame';
import { platformInvoicePdfUrl, signedPdf, usePlatformInvoice, useShopPath } from './invoices.api.ts';

const PLATFORM_REFUSALS = [
  { code: 'PLATFORM_INVOICE_NOT_FOUND', key: 'invoice.platform_error_not_found' },
  { code: 'PLATFORM_INVOICE_PDF_NOT_AVAILABLE', key: 'invoice.platform_error_pdf_not_available' },
  { code: 'PLATFORM_INVOICE_PDF_NOT_FOUND', key: 'invoice.platform_error_pdf_not_found' },
  { code: 'PLATFORM_INVOICE_REQUIRES_PLATFORM_LINK', key: 'invoice.platform_error_requires_link' },
  { code: 'PLATFORM_INVOICE_PDF_UNAVAILABLE', key: 'invoice.platform_error_pdf_unavailable' },
];

interface PlatformInvoicePanelProps {
  id: string;
  onLoaded?(number: string): void;
}

/** An invoice the rental platform issued and the shop mirrors: read only, with the platform's own status and PDF. */
export function PlatformInvoicePanel({ id, onLoaded }: PlatformInvoicePanelProps) {
  const { t, i18n } = useTranslation();
  const read = usePlatformInvoice(id);
  const base = useShopPath();
  const { download } = useDownloadNotice();
  const [refusal, setRefusal] = useState<string | null>(null);
  const invoice = read.data;
  useEffect(() => {
    if (invoice) onLoaded?.(invoice.number);
  }, [invoice?.number]);
  if (read.isError) return <Callout tone="warning">{refusalText(PLATFORM_REFUSALS, read.error, t, 'invoice.not_found')}</Callout>;
  if (!invoice) return <Spinner />;

  const downloadPdf = () => {
    setRefusal(null);
    void download(
      async () => (base ? signedPdf(await platformInvoicePdfUrl(base, invoice.id)) : null),
      `${invoice.number}.pdf`,
      (error) => setRefusal(refusalText(PLATFORM_REFUSALS, error, t, 'invoice.download_failed')),
    );
  };
  return (
    <InvoicePanelFrame
      invoice={invoice}
      testId="platform-invoice-panel"
      actions={
        <Button variant="secondary" size="sm" onClick={downloadPdf} testId="platform-invoice-download">
          {t('invoice.action_download')}
        </Button>
      }
    >
      <dl className="tv-invoice-panel__facts">
        <dt>{t('invoice.col_date')}</dt>
        <dd>{shortDate(invoice.issued_at, i18n.language)}</dd>
        <dt>{t('invoice.col_customer')}</dt>
        <dd>{invoice.customer_name ?? t('invoice.customer_unknown')}</dd>
        <dt>{t('invoice.col_total')}</dt>
        <dd>{formatMoney(invoice.total_ttc_cents)}</dd>
        {invoice.status && (
          <>
            <dt>{t('invoice.platform_status')}</dt>
            <dd>{t(`invoice.platform_status_${invoice.status}`)}</dd>
          </>
        )}
      </dl>
      <Text size="caption" tone="muted">
        {t('invoice.platform_notice')}
      </Text>
      {refusal && <Callout tone="error">{refusal}</Callout>}
    </InvoicePanelFrame>
  );
}
