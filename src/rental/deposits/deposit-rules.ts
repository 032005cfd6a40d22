import { CAUTION_REASON_MAX, captureRefusal, isReleasable, type CautionCapture, type CautionNature, type CautionRecord } from '@tarvo/caisse-core';

type Deposit = Pick<CautionRecord, 'status' | 'method' | 'held_cents'>;

export type DepositAction = 'cancel' | 'release' | 'capture';

/** What can be done with a deposit now: a card still awaited can be cancelled; a held or kept one released or captured. */
export function depositActions(deposit: Deposit): DepositAction[] {
  if (deposit.status === 'pending') return ['cancel'];
  if (isReleasable(deposit)) return ['release', 'capture'];
  return [];
}

/** The capture dialog's start: a cheque is cashed whole, so its amount comes filled in and fixed. */
export const capturePrefill = (deposit: Deposit): number | null => (deposit.method === 'cheque' ? deposit.held_cents : null);
export const captureAmountFixed = (deposit: Deposit): boolean => deposit.method === 'cheque';

export interface CaptureDraft {
  /** Null while the amount field is empty or refused. */
  amountCents: number | null;
  nature: CautionNature | null;
  reason: string;
}

/** Why the capture cannot go yet (a code of the deposit table), or null. */
export function captureProblem(deposit: Deposit, draft: CaptureDraft): string | null {
  if (draft.amountCents === null) return 'INVALID_AMOUNT';
  const refusal = captureRefusal(deposit, draft.amountCents);
  if (refusal) return refusal;
  if (draft.nature === null) return 'CAUTION_NATURE_REQUIRED';
  const reason = draft.reason.trim();
  if (reason.length === 0 || reason.length > CAUTION_REASON_MAX) return 'CAUTION_REASON_REQUIRED';
  return null;
}

/** The part of the deposit handed back when this much is kept. */
export const releasedRemainder = (deposit: Deposit, amountCents: number): number => Math.max(0, deposit.held_cents - amountCents);

/** The capture body of a draft with no problem. */
export function captureBody(draft: CaptureDraft): CautionCapture {
  return { amount_cents: draft.amountCents!, nature: draft.nature!, reason: draft.reason.trim() };
}
