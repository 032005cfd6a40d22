import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorMessage, keyFor } from '../../errors/code-table.ts';
import { CUSTOMER_LINK_REFUSALS, linkSaleCustomer } from '../../journal/drawer/sale-customer.ts';
import type { InvoiceRecord } from '../invoice-record.ts';
import { issueSaleInvoice, refreshAfterInvoice } from './billing.api.ts';

const CONFIRMATION_REQUIRED = 'INVOICE_EINVOICING_CONFIRMATION_REQUIRED';

interface IssueOptions {
  /** The platform already e-invoices this company customer: the confirmation is asked before any request. */
  warnEInvoicing?: boolean;
  /** A customer picked for the sale and not yet on it: linked before the invoice is issued. */
  linkCustomerId?: string | null;
}

/**
 * Issuing a sale's invoice: the e-invoicing confirmation first when it is known to be needed, or
 * when the service asks for it; a second request while one runs is ignored.
 */
export function useIssueInvoice(saleId: string, { warnEInvoicing = false, linkCustomerId = null }: IssueOptions = {}) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [issued, setIssued] = useState<InvoiceRecord | null>(null);

  const request = async (acknowledged: boolean) => {
    if (running.current) return;
    if (warnEInvoicing && !acknowledged) {
      setConfirming(true);
      return;
    }
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      if (linkCustomerId) {
        try {
          await linkSaleCustomer(saleId, linkCustomerId);
        } catch (failure) {
          setError(t(keyFor(CUSTOMER_LINK_REFUSALS, failure)));
          return;
        }
      }
      const invoice = await issueSaleInvoice(saleId, acknowledged);
      setConfirming(false);
      setIssued(invoice);
      await refreshAfterInvoice(client);
    } catch (failure) {
      if (!acknowledged && errorMessage(failure) === CONFIRMATION_REQUIRED) setConfirming(true);
      else {
        setConfirming(false);
        setError(t('invoice.issue_error', { error: errorMessage(failure) }));
      }
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  return { request: (acknowledged: boolean) => void request(acknowledged), cancel: () => setConfirming(false), busy, confirming, error, issued };
}
