import { useTranslation } from 'react-i18next';
import { documentBlocker } from '../email/blocker.ts';
import { EmailSendButton } from '../email/EmailSendButton';
import type { InvoiceRecord } from './invoice-record.ts';

/** The e-mail of an invoice to its frozen customer, blocked with the document's reason, and saying where it went once sent. */
export function InvoiceEmailButton({ invoice, testId }: { invoice: InvoiceRecord; testId: string }) {
  const { t } = useTranslation();
  const email = invoice.customer_snapshot?.email ?? null;
  const blocked = documentBlocker({ outdated_reasons: invoice.outdated_reasons, pdf_status: invoice.pdf_status, pdf_url: invoice.pdf_url, customer_email: email });
  return (
    <EmailSendButton
      target={{ kind: 'invoice', id: invoice.id }}
      blocked={blocked}
      recipient={email}
      sentLabel={(recipient) => t('email.sent', { recipient: recipient ?? email ?? '' })}
      testId={testId}
    />
  );
}
