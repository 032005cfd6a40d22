// The figures of a sale's drawer: its totals (sealed when the entry is there, else live), what is
// left once refunds are deducted, and whether its refunds cancelled it.
import type { JournalEntry } from '@tarvo/caisse-core';
import type { SaleRecord, VatBucket } from './sale-record.api.ts';

export interface SaleTotals {
  source: 'entry' | 'live';
  ttcCents: number;
  htCents: number | null;
  vatCents: number | null;
  byRate: VatBucket[];
  /** The VAT treatment when the sale was not taxed the standard way (an export, an exempt customer). */
  treatment: string | null;
}

interface SealedTotals {
  total_ttc_cents?: number;
  total_ht_cents?: number;
  total_vat_cents?: number;
  by_rate?: VatBucket[];
  vat_treatment?: string;
}

const number = (value: unknown) => (typeof value === 'number' ? value : null);

/** The sealed entry's totals win: the live record may have moved since (a unit changed, an invoice issued). */
export function saleTotals(entry: JournalEntry | null, record: SaleRecord | undefined): SaleTotals | null {
  if (entry) {
    const sealed = entry.payload as SealedTotals;
    return {
      source: 'entry',
      ttcCents: number(sealed.total_ttc_cents) ?? entry.amount_total_cents,
      htCents: number(sealed.total_ht_cents),
      vatCents: number(sealed.total_vat_cents),
      byRate: Array.isArray(sealed.by_rate) ? sealed.by_rate : [],
      treatment: typeof sealed.vat_treatment === 'string' ? sealed.vat_treatment : null,
    };
  }
  if (!record) return null;
  return {
    source: 'live',
    ttcCents: record.total_ttc_cents,
    htCents: record.total_ht_cents ?? null,
    vatCents: record.total_vat_cents ?? null,
    byRate: record.by_rate ?? [],
    treatment: record.vat_treatment && record.vat_treatment.treatment !== 'standard' ? record.vat_treatment.treatment : null,
  };
}

const refundedCents = (refunds: readonly JournalEntry[]) => refunds.reduce((sum, refund) => sum + Math.abs(refund.amount_total_cents), 0);

/** What the shop kept of the sale once its refunds went back; null without refunds. */
export const netAfterRefunds = (saleCents: number, refunds: readonly JournalEntry[]) => (refunds.length === 0 ? null : saleCents - refundedCents(refunds));

const CANCELLATION_REASONS = new Set(['duplicate_ticket', 'entry_error']);

/** A sale refunded in full whose latest refund gives a cancellation reason is cancelled for that reason. */
export function cancellationOf(saleCents: number, refunds: readonly JournalEntry[]): 'duplicate_ticket' | 'entry_error' | null {
  const latest = refunds.at(-1);
  const code = latest?.payload?.reason?.code;
  if (!latest || !code || !CANCELLATION_REASONS.has(code) || refundedCents(refunds) < saleCents) return null;
  return code as 'duplicate_ticket' | 'entry_error';
}
