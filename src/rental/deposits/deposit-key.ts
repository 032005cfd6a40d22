import { canonicalJson, type CautionInput } from '@tarvo/caisse-core';
import { codePrefix } from '../../services/api.ts';
import { ServiceAnswerError } from '../../services/remote-call.ts';

type WithoutKey<T> = T extends unknown ? Omit<T, 'idempotency_key'> : never;

/** A deposit request without its key: what decides whether a retry is the same request. */
export type DepositRequest = WithoutKey<CautionInput>;

/** The key the last deposit request went out under, kept for its retries. */
export interface DepositKeyState {
  orderId: string;
  request: string;
  key: string;
}

/** The refusal after which the till reads the booking's deposits again and keeps its key. */
export const SET_CHANGED = 'CAUTION_SET_CHANGED';

/** The key for this request: the kept one when the order and the request are the same, else a new one. */
export function depositKey(state: DepositKeyState | null, request: DepositRequest, newKey: () => string): DepositKeyState {
  const fingerprint = canonicalJson(request);
  if (state && state.orderId === request.order_id && state.request === fingerprint) return state;
  return { orderId: request.order_id, request: fingerprint, key: newKey() };
}

export type DepositKeyOutcome = { kind: 'taken' } | { kind: 'error'; error: unknown };

/**
 * What the key becomes once the request has an outcome. A success, or a refusal with a code, ends
 * the request: the next one gets a new key. A lost answer (network, time-out, a failure of the
 * service) may have been recorded, so the retry keeps the key and learns the first answer. The set
 * of deposits changing keeps it too: the till reads them again, and a request that then differs
 * gets its own key anyway.
 */
export function keyAfter(state: DepositKeyState, outcome: DepositKeyOutcome): DepositKeyState | null {
  if (outcome.kind === 'taken') return null;
  const { error } = outcome;
  if (!(error instanceof ServiceAnswerError) || error.status >= 500) return state;
  const code = codePrefix(error.message);
  if (code === '' || code === SET_CHANGED) return state;
  return null;
}
