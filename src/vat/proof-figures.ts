// What a proof's row and its regularisation say, worked out from the proof's own figures.

import { businessDayOf, splitTtc, startOfDayIn, type CurrencyCode } from '@tarvo/caisse-core';
import type { VatProof } from './vat-proofs.api.ts';

const DAY_MS = 86_400_000;

/** The deadline as the row reads it: the days left, or the days it is late by. */
export function deadlineText(proof: Pick<VatProof, 'deadline_at'>, now: Date): { key: 'vat_proof.deadline_in' | 'vat_proof.overdue_by'; days: number } {
  const left = Date.parse(proof.deadline_at) - now.getTime();
  return left >= 0 ? { key: 'vat_proof.deadline_in', days: Math.ceil(left / DAY_MS) } : { key: 'vat_proof.overdue_by', days: Math.ceil(-left / DAY_MS) };
}

/** The VAT the collected amounts hold once taken as VAT included, at each line's catalogue rate. */
export function regularisationFigures(proof: Pick<VatProof, 'by_rate'>, currency: CurrencyCode) {
  const collectedCents = proof.by_rate.reduce((sum, rate) => sum + rate.collected_cents, 0);
  const vatCents = proof.by_rate.reduce((sum, rate) => sum + splitTtc(rate.collected_cents, rate.vat_rate, currency).vatCents, 0);
  return { collectedCents, vatCents, rates: proof.by_rate.map((rate) => rate.vat_rate) };
}

/** The shop's calendar month an instant falls in, from its first instant to its last, as the recap's period. */
export function monthAround(now: Date, timeZone: string): { from: string; to: string } {
  const [year, month] = businessDayOf(now, timeZone).split('-').map(Number) as [number, number];
  const first = (monthIndex: number) => new Date(Date.UTC(year, monthIndex, 1)).toISOString().slice(0, 10);
  return { from: startOfDayIn(first(month - 1), timeZone).toISOString(), to: new Date(startOfDayIn(first(month), timeZone).getTime() - 1).toISOString() };
}
