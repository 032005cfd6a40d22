import { useTranslation } from 'react-i18next';
import { Button, HStack, Text, pushToast } from '../../components';
import { downloadFromUrl } from '../../documents/document.service.ts';
import { downloadNoticeKey } from '../../documents/use-download-notice.ts';
import { documentBlocker } from '../../email/blocker.ts';
import { EmailSendButton } from '../../email/EmailSendButton';
import type { InvoiceRecord } from '../invoice-record.ts';
import { invoicePdfAddress } from './billing.api.ts';

/** The invoice's number with its download and e-mail. */
export function InvoiceRow({ invoice }: { invoice: InvoiceRecord }) {
  const { t } = useTranslation();
  const download = async () => {
    const name = `${invoice.number}.pdf`;
    try {
      const { url } = await invoicePdfAddress(invoice.id);
      pushToast({ message: t(downloadNoticeKey(await downloadFromUrl(url, name)), { filename: name }), testId: 'download-toast' });
    } catch {
      pushToast({ tone: 'error', message: t('invoice.download_failed') });
    }
  };
  const blocked = documentBlocker({ outdated_reasons: invoice.outdated_reasons, pdf_status: invoice.pdf_status, pdf_url: invoice.pdf_url, customer_email: invoice.customer_snapshot?.email ?? null });
  return (
    <HStack gap="sm" wrap align="start">
      <span data-testid="sale-billing-number">
        <Text mono weight="semibold">
          {invoice.number}
        </Text>
      </span>
      {invoice.pdf_url && (
        <Button variant="outline" size="sm" onClick={() => void download()} testId="sale-billing-download">
          {t('invoice.download')}
        </Button>
      )}
      <EmailSendButton target={{ kind: 'invoice', id: invoice.id }} blocked={blocked} recipient={invoice.customer_snapshot?.email ?? null} testId="sale-billing-email" />
    </HStack>
  );
}
