// The idempotency key of a ticket's recording. The key is made on the first attempt and kept while
// the ticket stays as it was; a changed ticket gets a new one. Once an attempt has gone without a
// known outcome the ticket is locked: the retry resends the very request under the same key (the
// service answers the sale it recorded, if it did) or the ticket is abandoned; what changed on the
// ticket meanwhile is never sent under a new key.

import { canonicalJson } from '@tarvo/caisse-core';

export type SubmissionStatus = 'idle' | 'recording' | 'outcome_unknown';

export interface Submission {
  readonly status: SubmissionStatus;
  readonly key: string | null;
  /** What the key was made for: the sale body without its key. */
  readonly bodyPrint: string | null;
  /** The request last sent, resent as it was while its outcome is unknown. */
  readonly sent: Readonly<Record<string, unknown>> | null;
  /** Bumped on each refusal, so the same message is announced again. */
  readonly refusals: number;
}

export const IDLE_SUBMISSION: Submission = { status: 'idle', key: null, bodyPrint: null, sent: null, refusals: 0 };

export type AttemptStart =
  | {
      readonly ok: true;
      readonly request: Readonly<Record<string, unknown>>;
      readonly submission: Submission;
      /** The request goes again after an attempt whose outcome is unknown. */
      readonly resent: boolean;
    }
  | { readonly ok: false; readonly reason: 'in_flight' };

/**
 * Starts an attempt and gives the request to send: the same ticket keeps its key, a changed one
 * gets a fresh key, and after an unknown outcome the first request goes again as it was.
 */
export function startAttempt(submission: Submission, body: Readonly<Record<string, unknown>>, makeKey: () => string): AttemptStart {
  if (submission.status === 'recording') return { ok: false, reason: 'in_flight' };
  if (submission.status === 'outcome_unknown' && submission.sent) {
    return { ok: true, request: submission.sent, submission: { ...submission, status: 'recording' }, resent: true };
  }
  const bodyPrint = bodyPrintOf(body);
  const key = submission.key !== null && submission.bodyPrint === bodyPrint ? submission.key : makeKey();
  const request = { ...body, idempotency_key: key };
  return { ok: true, request, submission: { ...submission, status: 'recording', key, bodyPrint, sent: request }, resent: false };
}

/** The attempt ended: recorded (the key is spent), refused (the ticket may be corrected), or without a known outcome. */
export function endAttempt(submission: Submission, outcome: 'recorded' | 'refused' | 'unknown'): Submission {
  if (outcome === 'recorded') return IDLE_SUBMISSION;
  return { ...submission, status: outcome === 'unknown' ? 'outcome_unknown' : 'idle', refusals: submission.refusals + 1 };
}

/** Whether the ticket may be edited: not while recording, nor while an earlier attempt may have been recorded. */
export const ticketLocked = (submission: Submission) => submission.status !== 'idle';

/** A stable print of a sale body, its key left out: the canonical JSON the service fingerprints too. */
export function bodyPrintOf(body: Record<string, unknown>): string {
  const { idempotency_key: _key, ...rest } = body;
  return canonicalJson(rest);
}
