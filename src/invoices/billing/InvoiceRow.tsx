import { useTranslation } from 'react-i18next';
import { Button, HStack, Text, pushToast } from '../../components';
import { useDownloadNotice } from '../../documents/use-download-notice.ts';
import { documentBlocker } from '../../email/blocker.ts';
import { EmailSendButton } from '../../email/EmailSendButton';
import type { InvoiceRecord } from '../invoice-record.ts';
import { invoicePdfUrl, signedPdf, useShopPath } from '../invoices.api.ts';

/** The invoice's number with its download (once its file exists) and its e-mail, blocked with the document's reason. */
export function InvoiceRow({ invoice }: { invoice: InvoiceRecord }) {
  const { t } = useTranslation();
  const base = useShopPath();
  const { download } = useDownloadNotice();
  const downloadPdf = () =>
    void download(
      async () => (base ? signedPdf(await invoicePdfUrl(base, invoice.id)) : null),
      `${invoice.number}.pdf`,
      () => pushToast({ tone: 'error', message: t('invoice.download_failed') }),
    );
  const email = invoice.customer_snapshot?.email ?? null;
  const blocked = documentBlocker({ outdated_reasons: invoice.outdated_reasons, pdf_status: invoice.pdf_status, pdf_url: invoice.pdf_url, customer_email: email });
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
      <EmailSendButton target={{ kind: 'invoice', id: invoice.id }} blocked={blocked} recipient={email} testId="sale-billing-email" />
    </HStack>
  );
}
