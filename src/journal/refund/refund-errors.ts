/** From a refused journal refund to the text the cashier reads: the first matching row wins. */
import type { RefundMode } from '@tarvo/caisse-core';
import { codeMatches, errorMessage, type CodeRow } from '../../errors/code-table.ts';
import { sharedErrorRows } from '../../errors/shared-errors.ts';
import { ServiceAnswerError } from '../../services/remote-call.ts';
import { cardRefundErrorRows } from './card-refund-errors.ts';

const row = (code: string, key: string): CodeRow => ({ code, key });

const leadingRows: readonly CodeRow[] = [row('NO_OPEN_SESSION', 'journal.refund_error_no_session'), ...sharedErrorRows];

const refundRows: readonly CodeRow[] = [
  row('REFUND_CONCURRENT_CHANGE', 'journal.refund_error_concurrent_change'),
  row('REFUND_REASON_NOTE_REQUIRED', 'journal.refund_reason_note_required'),
  row('REFUND_REASON_REQUIRED', 'journal.refund_reason_required'),
  row('REFUND_QUANTITY_EXCEEDS_REFUNDABLE', 'journal.refund_error_already_refunded'),
];

/** The card gave back less than planned: the form asks where the rest goes. */
const remainderRows: readonly CodeRow[] = [row('CARD_REFUND_REMAINDER_REQUIRED', 'journal.refund_card_short')];

const externalTerminalRows: readonly CodeRow[] = [row('CARD_REFUND_LINE_NOT_ELIGIBLE', 'card_refund.error_line_not_eligible_external')];

const trailingRows: readonly CodeRow[] = [row('DEPOSIT_CONSUMED_BY_CONVERSION', 'journal.refund_error_deposit_consumed')];

export interface RefundFailureText {
  readonly key: string;
  /** The answer's status; none when no answer came. */
  readonly status: number | null;
  readonly code: string | null;
  /** The lines and the sale changed under the form: both are read again. */
  readonly reload: boolean;
}

/** The code the service's message starts with, as the key rules read it. */
const codeOf = (message: string): string | null => /^[A-Z][A-Z0-9_]+/.exec(message)?.[0] ?? null;

export function refundFailureOf(error: unknown, mode: RefundMode): RefundFailureText {
  const message = errorMessage(error);
  const status = error instanceof ServiceAnswerError ? error.status : null;
  const code = status === null ? null : codeOf(message);
  // No answer at all: the refund may have been recorded, the retry goes under the same key.
  if (status === null) return { key: 'journal.refund_outcome_unknown', status, code, reload: false };
  const table = [...leadingRows, ...refundRows, ...remainderRows, ...(mode === 'card_manual' ? externalTerminalRows : []), ...cardRefundErrorRows, ...trailingRows];
  const key = table.find((candidate) => codeMatches(message, candidate.code, 'contains'))?.key;
  if (key) return { key, status, code, reload: key === 'journal.refund_error_concurrent_change' };
  return { key: status >= 500 ? 'journal.refund_outcome_unknown' : 'journal.refund_error_generic', status, code, reload: false };
}
