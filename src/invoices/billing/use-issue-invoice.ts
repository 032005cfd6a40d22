import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorMessage } from '../../errors/code-table.ts';
import type { InvoiceRecord } from '../invoice-record.ts';
import { issueSaleInvoice, refreshAfterInvoice } from './billing.api.ts';

interface ConfirmedIssue {
  /** Asks the service for the invoice; `acknowledged` once the confirmation was accepted. */
  issue(acknowledged: boolean): Promise<InvoiceRecord>;
  /** Known beforehand: the confirmation is asked before any request. */
  needsConfirmation: boolean;
  /** The service's refusal that asks for the confirmation. */
  confirmationCode: string;
  errorText(failure: unknown): string;
}

/**
 * Issuing an invoice that may need a confirmation first, asked when it is known to be needed or
 * when the service asks for it; a second request while one runs is ignored.
 */
export function useConfirmedIssue({ issue, needsConfirmation, confirmationCode, errorText }: ConfirmedIssue) {
  const client = useQueryClient();
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [issued, setIssued] = useState<InvoiceRecord | null>(null);

  const request = async (acknowledged: boolean) => {
    if (running.current) return;
    if (needsConfirmation && !acknowledged) {
      setConfirming(true);
      return;
    }
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      const invoice = await issue(acknowledged);
      setConfirming(false);
      setIssued(invoice);
      await refreshAfterInvoice(client);
    } catch (failure) {
      if (!acknowledged && errorMessage(failure) === confirmationCode) setConfirming(true);
      else {
        setConfirming(false);
        setError(errorText(failure));
      }
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  return { request: (acknowledged: boolean) => void request(acknowledged), cancel: () => setConfirming(false), busy, confirming, error, issued };
}

/** A sale's invoice, with the e-invoicing confirmation ("Facturer une entreprise") when it applies. */
export function useIssueInvoice(saleId: string, { warnEInvoicing = false }: { warnEInvoicing?: boolean } = {}) {
  const { t } = useTranslation();
  return useConfirmedIssue({
    issue: (acknowledged) => issueSaleInvoice(saleId, acknowledged),
    needsConfirmation: warnEInvoicing,
    confirmationCode: 'INVOICE_EINVOICING_CONFIRMATION_REQUIRED',
    errorText: (failure) => t('invoice.issue_error', { error: errorMessage(failure) }),
  });
}
