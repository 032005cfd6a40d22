import type { CodeTable } from '../../errors/code-table.ts';
import { invoiceChainState, type InvoiceRecord } from '../invoice-record.ts';
import { REPLACEMENT_REFUSALS } from '../use-invoice-actions.ts';

/** The document being issued while an invoice is reissued. */
export type ReissueStep = 'credit_note' | 'replacement';

export interface ReissueCalls {
  read(invoiceId: string): Promise<InvoiceRecord>;
  creditNote(invoiceId: string): Promise<unknown>;
  replacement(saleId: string): Promise<unknown>;
}

/**
 * Reissues a sale's invoice: a credit note cancels it, then a replacement takes its place. The
 * invoice is read first, so one already cancelled (a replacement that failed before) goes straight
 * to its replacement instead of being cancelled twice.
 */
export async function reissueInvoice(saleId: string, invoiceId: string, calls: ReissueCalls, onStep: (step: ReissueStep) => void): Promise<void> {
  const invoice = await calls.read(invoiceId);
  if (invoiceChainState(invoice) !== 'cancelled') {
    onStep('credit_note');
    await calls.creditNote(invoiceId);
  }
  onStep('replacement');
  await calls.replacement(saleId);
}

/** The texts of a reissue that stopped; anything else asks to check the invoice before retrying. */
export const REISSUE_REFUSALS: CodeTable = { match: 'prefix', rows: REPLACEMENT_REFUSALS, defaultKey: 'invoice.replace_failed' };
