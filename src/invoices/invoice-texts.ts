// How an invoice reads in lists and panels: its customer, status, e-mail state and signed total.
import type { BadgeTone } from '../components';
import { shopTimeZone } from '../money';
import type { InvoiceListStatus, InvoiceRecord, PlatformInvoiceStatus } from './invoice-record.ts';

/** The snapshot's company, else its person, else its e-mail; the platform's name for mirrored rows; null when none is known. */
export function customerNameOf(invoice: Pick<InvoiceRecord, 'customer_snapshot' | 'customer_name'>): string | null {
  const snapshot = invoice.customer_snapshot;
  const named = [snapshot?.company_name, snapshot?.full_name, snapshot?.email, invoice.customer_name].find((text) => text?.trim());
  return named?.trim() ?? null;
}

/** A credit note takes money back: lists show its total negative. */
export const signedTotal = (invoice: Pick<InvoiceRecord, 'doc_type' | 'total_ttc_cents'>) =>
  invoice.doc_type === 'credit_note' ? -invoice.total_ttc_cents : invoice.total_ttc_cents;

export const LIST_STATUS_TONES: Record<InvoiceListStatus, BadgeTone> = {
  standing: 'success',
  partially_refunded: 'warning',
  refunded: 'neutral',
  credit_note: 'info',
  cancelled: 'danger',
  replaced: 'neutral',
  replacement: 'info',
};

export const PLATFORM_STATUS_TONES: Record<PlatformInvoiceStatus, BadgeTone> = {
  not_eligible: 'neutral',
  transmitting: 'info',
  deposited: 'info',
  cashed: 'success',
  refused: 'danger',
  rejected: 'danger',
};

/** A date of the shop's calendar, short. */
export const shortDate = (iso: string, language: string) => new Intl.DateTimeFormat(language, { dateStyle: 'short', timeZone: shopTimeZone() }).format(new Date(iso));
