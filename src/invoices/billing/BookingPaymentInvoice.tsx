import { useTranslation } from 'react-i18next';
import { ConfirmDialog, Spinner, Text } from '../../components';
import { keyFor } from '../../errors/code-table.ts';
import { DrawerSection } from '../../journal/drawer/drawer-parts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { BOOKING_REFUSALS, issueBookingPaymentInvoice, useBookingPaymentInvoice, type BookingPaymentInvoiceView } from './booking-payment.api.ts';
import { InvoiceRow } from './InvoiceRow';
import { IssueInvoiceButton } from './IssueInvoiceButton';
import { useConfirmedIssue } from './use-issue-invoice.ts';

/** The invoice block of a rental booking's payment in its entry drawer. */
export function BookingPaymentInvoice({ entryId }: { entryId: string }) {
  const { t } = useTranslation();
  const permitted = usePermissions().has('can_issue_invoice');
  const view = useBookingPaymentInvoice(entryId);
  if (!permitted) return null;
  return (
    <DrawerSection title={t('invoice.billing_title')} testId="booking-invoice">
      {view.data ? (
        view.data.invoice ? (
          <InvoiceRow invoice={view.data.invoice} />
        ) : (
          <IssueBookingInvoice view={view.data} />
        )
      ) : view.isError ? (
        <Text tone="danger">{t(keyFor(BOOKING_REFUSALS, view.error))}</Text>
      ) : (
        <Spinner size="sm" />
      )}
    </DrawerSection>
  );
}

function IssueBookingInvoice({ view }: { view: BookingPaymentInvoiceView }) {
  const { t } = useTranslation();
  const { blocker, warnCompany } = view.eligibility;
  const issue = useConfirmedIssue({
    issue: (acknowledged) => issueBookingPaymentInvoice(view.booking_payment.id, acknowledged),
    needsConfirmation: warnCompany,
    confirmationCode: 'INVOICE_COMPANY_CONFIRMATION_REQUIRED',
    errorText: (failure) => t(keyFor(BOOKING_REFUSALS, failure)),
  });

  if (blocker) return <Text tone="muted">{t(keyFor(BOOKING_REFUSALS, new Error(blocker)))}</Text>;
  return (
    <IssueInvoiceButton issue={issue} testId="booking-invoice">
      {issue.confirming && (
        <ConfirmDialog
          onClose={issue.cancel}
          title={t('invoice.einvoicing_confirm_title')}
          testId="booking-invoice-company-confirm"
          cancelLabel={t('invoice.dialog_cancel')}
          confirmLabel={t('invoice.einvoicing_confirm_action')}
          onConfirm={() => issue.request(true)}
          busy={issue.busy}
          confirmTestId="booking-invoice-company-accept"
        >
          <Text>{t('invoice.booking_company_confirm_message')}</Text>
        </ConfirmDialog>
      )}
    </IssueInvoiceButton>
  );
}
