import { useTranslation } from 'react-i18next';
import { pushToast } from '../components';
import { useDownloadNotice } from '../documents/use-download-notice.ts';
import type { InvoiceRecord } from './invoice-record.ts';
import { invoicePdfUrl, signedPdf, useShopPath } from './invoices.api.ts';

/** Saves a shop invoice's PDF under its number, with the download's notice or its failure's. */
export function useInvoicePdfDownload(invoice: InvoiceRecord): () => void {
  const { t } = useTranslation();
  const base = useShopPath();
  const { download } = useDownloadNotice();
  return () =>
    void download(
      async () => (base ? signedPdf(await invoicePdfUrl(base, invoice.id)) : null),
      `${invoice.number}.pdf`,
      () => pushToast({ tone: 'error', message: t('invoice.download_failed') }),
    );
}
