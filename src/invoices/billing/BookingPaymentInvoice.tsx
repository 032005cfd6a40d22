import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Dialog, DialogActions, Spinner, Text, VStack } from '../../components';
import { errorMessage, keyFor } from '../../errors/code-table.ts';
import { DrawerSection } from '../../journal/drawer/drawer-parts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { refreshAfterInvoice } from './billing.api.ts';
import { BOOKING_REFUSALS, issueBookingPaymentInvoice, useBookingPaymentInvoice, type BookingPaymentInvoiceView } from './booking-payment.api.ts';
import { InvoiceRow } from './InvoiceRow';

const COMPANY_CONFIRMATION = 'INVOICE_COMPANY_CONFIRMATION_REQUIRED';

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
  const client = useQueryClient();
  const { blocker, warnCompany } = view.eligibility;
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const issue = async (acknowledged: boolean) => {
    if (running.current) return;
    if (warnCompany && !acknowledged) return setConfirming(true);
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      await issueBookingPaymentInvoice(view.booking_payment.id, acknowledged);
      setConfirming(false);
      await refreshAfterInvoice(client);
    } catch (failure) {
      if (!acknowledged && errorMessage(failure) === COMPANY_CONFIRMATION) setConfirming(true);
      else {
        setConfirming(false);
        setError(t(keyFor(BOOKING_REFUSALS, failure)));
      }
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  if (blocker) return <Text tone="muted">{t(keyFor(BOOKING_REFUSALS, new Error(blocker)))}</Text>;
  return (
    <VStack gap="xs" align="start">
      <Button variant="outline" size="sm" onClick={() => void issue(false)} disabled={busy} testId="booking-invoice-issue">
        {busy ? <Spinner size="sm" /> : t('invoice.issue')}
      </Button>
      {error && (
        <span data-testid="booking-invoice-error">
          <Text size="caption" tone="danger">
            {error}
          </Text>
        </span>
      )}
      <Dialog
        open={confirming}
        onClose={() => setConfirming(false)}
        dismissible={!busy}
        title={t('invoice.einvoicing_confirm_title')}
        testId="booking-invoice-company-confirm"
        footer={<DialogActions cancelLabel={t('invoice.dialog_cancel')} onCancel={() => setConfirming(false)} confirmLabel={t('invoice.einvoicing_confirm_action')} onConfirm={() => void issue(true)} busy={busy} confirmTestId="booking-invoice-company-accept" />}
      >
        <Text>{t('invoice.booking_company_confirm_message')}</Text>
      </Dialog>
    </VStack>
  );
}
