import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { pushToast } from '../components';
import { refusalText } from '../errors/refusal-text.ts';
import { useSession } from '../services/session.service.ts';
import type { InvoiceRecord } from './invoice-record.ts';
import { issueCreditNote, issueReplacement, refreshAfterInvoiceChange, retriggerPdf, useShopPath } from './invoices.api.ts';

export const REPLACEMENT_REFUSALS = [
  { code: 'INVOICE_NOT_CANCELLED', key: 'invoice.error_not_cancelled' },
  { code: 'INVOICE_ALREADY_REPLACED', key: 'invoice.error_already_replaced' },
];

type Action = 'credit_note' | 'replacement' | 'pdf';

/**
 * The panel's actions on a document: each runs alone, and whatever it changed (the invoice lists,
 * the journal, the customers' histories, the sale) is read again after it.
 */
export function useInvoiceActions(invoice: InvoiceRecord | undefined, opened: (issued: InvoiceRecord) => void) {
  const { t } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  const base = useShopPath();
  const [running, setRunning] = useState<Action | null>(null);

  const run = async <T,>(action: Action, call: () => Promise<T>): Promise<T> => {
    setRunning(action);
    try {
      return await call();
    } finally {
      setRunning(null);
      void refreshAfterInvoiceChange(client, token);
    }
  };
  const ready = base !== null && invoice !== undefined && running === null;

  return {
    running,
    /** Throws on refusal: the confirmation shows its own failure text. */
    creditNote: async () => {
      if (!ready) return;
      opened(await run('credit_note', () => issueCreditNote(base, invoice.id)));
    },
    replacement: async () => {
      if (!ready || !invoice.sale_id) return;
      const saleId = invoice.sale_id;
      try {
        opened(await run('replacement', () => issueReplacement(base, saleId)));
      } catch (error) {
        pushToast({ tone: 'error', message: refusalText(REPLACEMENT_REFUSALS, error, t, 'invoice.replace_failed') });
      }
    },
    regeneratePdf: async () => {
      if (!ready) return;
      try {
        await run('pdf', () => retriggerPdf(base, invoice.id));
      } catch (error) {
        pushToast({ tone: 'error', message: refusalText([], error, t, 'invoice.pdf_regenerate_failed') });
      }
    },
  };
}
