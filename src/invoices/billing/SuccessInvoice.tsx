import { autoInvoiceDecision, invoiceEligibility, type InvoiceSubject } from '@tarvo/caisse-core';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, HStack, Spinner, Text, VStack } from '../../components';
import { CustomerPickerDialog } from '../../customers/picker/CustomerPickerDialog';
import { linkSaleCustomer } from '../../journal/drawer/sale-customer.ts';
import type { CustomerRecord } from '../../customers/customer-record.ts';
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
 * for it and nothing is missing, else with the reason it was not. A sale recorded without a
 * customer can be linked to one here first.
 */
export function SuccessInvoice({ saleId, customer: recorded, settlesBooking }: SuccessInvoiceProps) {
  const { t } = useTranslation();
  const permissions = usePermissions();
  const permitted = permissions.has('can_issue_invoice');
  const settings = useInvoicingSettings(permitted);
  const attach = useAttachCustomer(saleId);
  const customer = attach.customer ?? recorded;
  const subjectFor = (holder: SuccessCustomer | null): InvoiceSubject & { kind: 'sale' } => ({
    kind: 'sale',
    invoiced: false,
    invoicedByPlatform: false,
    settlesBooking,
    customer: holder && { isCompany: holder.customer_type === 'company', email: holder.email ?? null },
    eInvoicingActive: settings.data?.e_invoicing_active ?? false,
  });
  const issue = useIssueInvoice(saleId, { warnEInvoicing: invoiceEligibility(subjectFor(customer)).warnEInvoicing });
  // The shop's automatic invoice is decided once, for the sale as it was recorded.
  const automatic = settings.data ? autoInvoiceDecision(subjectFor(recorded), settings.data.auto_invoice) : null;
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
        <HStack gap="sm" wrap>
          <Text size="caption" tone="muted">
            {t('invoice.success_needs_customer')}
          </Text>
          {permissions.has('can_view_customers') && (
            <Button variant="outline" size="sm" onClick={attach.open} disabled={attach.busy} testId="success-invoice-attach">
              {attach.busy ? <Spinner size="sm" /> : t('invoice.success_attach_customer')}
            </Button>
          )}
        </HStack>
      )}
      {attach.failed && (
        <span data-testid="success-invoice-attach-error">
          <Text size="caption" tone="danger">
            {t('invoice.success_attach_failed')}
          </Text>
        </span>
      )}
      {attach.picking && <CustomerPickerDialog onPick={attach.pick} onClose={attach.close} />}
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

/** The customer picked for the recorded sale, once the service has linked it. */
function useAttachCustomer(saleId: string) {
  const [picking, setPicking] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const [customer, setCustomer] = useState<SuccessCustomer | null>(null);
  const pick = async (record: CustomerRecord) => {
    setPicking(false);
    setBusy(true);
    setFailed(false);
    try {
      await linkSaleCustomer(saleId, record.id);
      setCustomer({ customer_type: record.customer_type ?? null, email: record.email ?? null });
    } catch {
      setFailed(true);
    } finally {
      setBusy(false);
    }
  };
  return { customer, picking, busy, failed, open: () => setPicking(true), close: () => setPicking(false), pick: (record: CustomerRecord) => void pick(record) };
}
