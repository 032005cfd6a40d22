import { autoInvoiceDecision, invoiceEligibility, type InvoiceSubject } from '@tarvo/caisse-core';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, HStack, Spinner, Text, VStack } from '../../components';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { useSuccessShortcuts } from '../../till/receipt/ReceiptDeliveryPanel';
import { EInvoicingConfirm } from './EInvoicingConfirm';
import { useInvoicingSettings } from './sale-eligibility.ts';
import { useIssueInvoice } from './use-issue-invoice.ts';

interface SuccessCustomer {
  readonly customer_type?: 'individual' | 'company' | null;
  readonly email?: string | null;
}

interface SuccessInvoiceProps {
  saleId: string;
  /** The customer the sale was recorded for, if any. */
  customer: SuccessCustomer | null;
  settlesBooking: boolean;
}

/**
 * The invoice of the sale just recorded (key F): issued by hand, or on its own when the shop asks
 * for it and nothing is missing, else with the reason it was not.
 */
export function SuccessInvoice({ saleId, customer, settlesBooking }: SuccessInvoiceProps) {
  const { t } = useTranslation();
  const permitted = usePermissions().has('can_issue_invoice');
  const settings = useInvoicingSettings(permitted);
  const subject: InvoiceSubject & { kind: 'sale' } = {
    kind: 'sale',
    invoiced: false,
    invoicedByPlatform: false,
    settlesBooking,
    customer: customer && { isCompany: customer.customer_type === 'company', email: customer.email ?? null },
    eInvoicingActive: settings.data?.e_invoicing_active ?? false,
  };
  const issue = useIssueInvoice(saleId, { warnEInvoicing: invoiceEligibility(subject).warnEInvoicing });
  const automatic = settings.data ? autoInvoiceDecision(subject, settings.data.auto_invoice) : null;
  const started = useRef(false);
  useEffect(() => {
    if (!automatic?.invoice || started.current) return;
    started.current = true;
    issue.request(false);
  }, [automatic?.invoice]);
  const offered = permitted && customer !== null && issue.issued === null;
  useSuccessShortcuts(offered ? { f: () => issue.request(false) } : {});
  if (!permitted) return null;

  return (
    <VStack gap="xs" align="start">
      {issue.issued ? (
        <span data-testid="success-invoice-issued">
          <Text tone="success">{t('invoice.success_issued', { number: issue.issued.number })}</Text>
        </span>
      ) : customer ? (
        <HStack gap="sm" wrap>
          <Button variant="outline" size="sm" onClick={() => issue.request(false)} disabled={issue.busy} testId="success-invoice" title={`${t('invoice.issue')} (F)`}>
            {issue.busy ? <Spinner size="sm" /> : t('invoice.issue')}
          </Button>
        </HStack>
      ) : (
        <Text size="caption" tone="muted">
          {t('invoice.success_needs_customer')}
        </Text>
      )}
      {automatic && !automatic.invoice && automatic.skip && issue.issued === null && (
        <span data-testid="success-invoice-skip">
          <Text size="caption" tone="muted">
            {t(`invoice.auto_skip_${automatic.skip}`)}
          </Text>
        </span>
      )}
      {issue.error && (
        <span data-testid="success-invoice-error">
          <Text size="caption" tone="danger">
            {issue.error}
          </Text>
        </span>
      )}
      {issue.confirming && <EInvoicingConfirm busy={issue.busy} onCancel={issue.cancel} onConfirm={() => issue.request(true)} />}
    </VStack>
  );
}
