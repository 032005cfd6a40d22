// The idempotency key of a ticket's recording. The key is made on the first attempt and kept while
// the ticket stays as it was; a changed ticket gets a new one. Once an attempt has gone without a
// known outcome the ticket is locked: it is retried under the same key (the service answers the
// sale it recorded, if it did) or abandoned, never changed and sent again under a new key.

export type SubmissionStatus = 'idle' | 'recording' | 'outcome_unknown';

export interface Submission {
  readonly status: SubmissionStatus;
  readonly key: string | null;
  /** What the key was made for: the sale body without its key. */
  readonly bodyPrint: string | null;
  /** Bumped on each refusal, so the same message is announced again. */
  readonly refusals: number;
}

export const IDLE_SUBMISSION: Submission = { status: 'idle', key: null, bodyPrint: null, refusals: 0 };

export type AttemptStart =
  | { readonly ok: true; readonly key: string; readonly submission: Submission }
  | { readonly ok: false; readonly reason: 'in_flight' | 'locked_changed' };

/** Starts an attempt: the same ticket keeps its key, another one gets a fresh key unless the ticket is locked. */
export function startAttempt(submission: Submission, bodyPrint: string, makeKey: () => string): AttemptStart {
  if (submission.status === 'recording') return { ok: false, reason: 'in_flight' };
  const same = submission.key !== null && submission.bodyPrint === bodyPrint;
  if (!same && submission.status === 'outcome_unknown') return { ok: false, reason: 'locked_changed' };
  const key = same ? submission.key! : makeKey();
  return { ok: true, key, submission: { ...submission, status: 'recording', key, bodyPrint } };
}

/** The attempt ended: recorded (the key is spent), refused (the ticket may be corrected), or without a known outcome. */
export function endAttempt(submission: Submission, outcome: 'recorded' | 'refused' | 'unknown'): Submission {
  if (outcome === 'recorded') return IDLE_SUBMISSION;
  return { ...submission, status: outcome === 'unknown' ? 'outcome_unknown' : 'idle', refusals: submission.refusals + 1 };
}

/** Whether the ticket may be edited: not while recording, nor while an earlier attempt may have been recorded. */
export const ticketLocked = (submission: Submission) => submission.status !== 'idle';

/** A stable print of a sale body, its key left out. */
export function bodyPrintOf(body: Record<string, unknown>): string {
  const { idempotency_key: _key, ...rest } = body;
  return JSON.stringify(rest);
}
