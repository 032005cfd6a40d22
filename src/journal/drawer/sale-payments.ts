// The payments a sale's drawer lists: as sealed (else as the live record has them), each with its
// stored value or cheque, and the methods a later payment correction replaced struck through.
import type { JournalEntry } from '@tarvo/caisse-core';
import type { SaleRecordPayment } from './sale-record.api.ts';

export interface ShownPayment {
  method: string;
  paymentScheme: string | null;
  amountCents: number;
  storedValue: { id: string | null; kind: 'gift_card' | 'credit_note'; last4: string } | null;
  chequeId: string | null;
  /** Replaced by the latest payment correction: the lines it was corrected to. */
  supersededBy: { method: string; paymentScheme: string | null; amountCents: number }[] | null;
}

interface PaymentLine {
  method?: string;
  payment_scheme?: string | null;
  amount_cents?: number;
  stored_value_id?: string;
  code_last4?: string;
}

const PAYMENT_CORRECTION_KINDS = new Set(['payment_breakdown', 'settlement_regularisation']);
const linesOf = (value: unknown): PaymentLine[] => (Array.isArray(value) ? value.filter((line): line is PaymentLine => typeof line === 'object' && line !== null) : []);
const keyOf = (line: { method?: string; payment_scheme?: string | null; amount_cents?: number }) => `${line.method}\u0000${line.payment_scheme ?? ''}\u0000${line.amount_cents}`;

/** The lines the sale's payments were last corrected to, from the newest payment correction of the sale. */
export function latestPaymentCorrection(corrections: readonly JournalEntry[]): PaymentLine[] | null {
  const latest = corrections.filter((entry) => PAYMENT_CORRECTION_KINDS.has(entry.payload?.correction_kind ?? '')).at(-1);
  if (!latest) return null;
  return linesOf(latest.payload.next ?? latest.payload.payments);
}

const storedValueKind = (method: string) => (method === 'credit_note' ? 'credit_note' : 'gift_card');

export function shownPayments(entry: JournalEntry | null, live: readonly SaleRecordPayment[] | undefined, corrections: readonly JournalEntry[]): ShownPayment[] {
  const sealed = entry ? linesOf(entry.payload?.payments) : null;
  const base: ShownPayment[] = (sealed ?? []).map((line) => ({
    method: line.method ?? 'other',
    paymentScheme: line.payment_scheme ?? null,
    amountCents: line.amount_cents ?? 0,
    storedValue: line.code_last4 ? { id: line.stored_value_id ?? null, kind: storedValueKind(line.method ?? ''), last4: line.code_last4 } : null,
    chequeId: null,
    supersededBy: null,
  }));
  if (!sealed)
    for (const payment of live ?? [])
      base.push({
        method: payment.method,
        paymentScheme: payment.payment_scheme ?? null,
        amountCents: payment.amount_cents,
        storedValue: payment.stored_value ? { id: payment.stored_value.id, kind: payment.stored_value.kind, last4: payment.stored_value.code_last4 } : null,
        chequeId: payment.cheque_id ?? null,
        supersededBy: null,
      });
  // A cheque's record is the live sale's: each sealed cheque takes the next live cheque of its amount.
  const liveCheques = (live ?? []).filter((payment) => payment.cheque_id);
  for (const row of base)
    if (row.method === 'check' && !row.chequeId) {
      const index = liveCheques.findIndex((payment) => payment.amount_cents === row.amountCents);
      if (index >= 0) row.chequeId = liveCheques.splice(index, 1)[0]!.cheque_id!;
    }

  const corrected = latestPaymentCorrection(corrections);
  if (!corrected) return base;
  // Lines kept as they were match one for one; the others were replaced by the lines the correction added.
  const unmatched = [...corrected];
  const kept = base.map((row) => {
    const index = unmatched.findIndex((line) => keyOf(line) === keyOf({ method: row.method, payment_scheme: row.paymentScheme, amount_cents: row.amountCents }));
    if (index < 0) return false;
    unmatched.splice(index, 1);
    return true;
  });
  const added = unmatched.map((line) => ({ method: line.method ?? 'other', paymentScheme: line.payment_scheme ?? null, amountCents: line.amount_cents ?? 0 }));
  return base.map((row, index) => (kept[index] ? row : { ...row, supersededBy: added }));
}
