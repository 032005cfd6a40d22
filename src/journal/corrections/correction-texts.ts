import type { CodeRow } from '../../errors/code-table.ts';

/** The service's refusals of a correction of payments or refund legs, in place or as a regularisation. */
export const correctionRefusalRows: readonly CodeRow[] = [
  ...['SESSION_CLOSED', 'DAY_SEALED', 'TOTAL_CHANGED', 'METHOD_LOCKED', 'UNCHANGED', 'BELOW_CARD_REFUNDED', 'BELOW_TENDER_REFUNDED'].map((code) => ({
    code: `PAYMENT_CORRECTION_${code}`,
    key: `journal.payment_correction_error_${code.toLowerCase()}`,
  })),
  ...['SESSION_CLOSED', 'OTHER_DRAWER', 'DAY_SEALED', 'STALE', 'ABOVE_CARD_CAPACITY', 'TOTAL_CHANGED', 'UNCHANGED', 'NO_SESSION', 'UNREADABLE', 'METHOD_LOCKED'].map((code) => ({
    code: `REFUND_CORRECTION_${code}`,
    key: `journal.refund_correction_error_${code.toLowerCase()}`,
  })),
  { code: 'INVALID_REFUND_CORRECTION', key: 'journal.refund_correction_error_invalid' },
  { code: 'REGULARISATION_STALE', key: 'journal.regularisation_error_stale' },
  { code: 'REGULARISATION_USE_IN_PLACE', key: 'journal.regularisation_error_use_in_place' },
  { code: 'REGULARISATION_CHEQUE_IN_HAND', key: 'journal.regularisation_error_cheque_in_hand' },
  { code: 'CHEQUE_ALREADY_DEPOSITED', key: 'journal.regularisation_error_cheque_deposited' },
  { code: 'REGULARISATION_CLOSURE_BUSY', key: 'journal.regularisation_error_closure_busy' },
  { code: 'REGULARISATION_ORPHAN_PENDING', key: 'journal.regularisation_error_orphan_pending' },
  { code: 'INVALID_PAYMENT_REGULARISATION', key: 'journal.regularisation_error_invalid' },
  { code: 'REGULARISATION_REASON_REQUIRED', key: 'journal.regularisation_error_reason_required' },
  { code: 'REGULARISATION_UNREADABLE', key: 'journal.regularisation_error_unreadable' },
  { code: 'REGULARISATION_NO_SESSION', key: 'journal.regularisation_error_no_session' },
  { code: 'REGULARISATION_LOCK_UNAVAILABLE', key: 'journal.regularisation_error_lock' },
  { code: 'REGULARISATION_FAILED', key: 'journal.regularisation_error_failed' },
];

/** The same, for a sale's payments corrected in place: a banked cheque is not a matter of regularising. */
export const inPlaceCorrectionRefusalRows: readonly CodeRow[] = [
  { code: 'CHEQUE_ALREADY_DEPOSITED', key: 'journal.payment_correction_error_cheque_deposited' },
  ...correctionRefusalRows,
];

/** Refusals after which the sale is read again: what the correction started from has changed. */
export const RELOADING_CORRECTION_REFUSALS = [
  'REGULARISATION_STALE', 'REGULARISATION_USE_IN_PLACE', 'PAYMENT_CORRECTION_SESSION_CLOSED', 'PAYMENT_CORRECTION_DAY_SEALED',
  'REFUND_CORRECTION_STALE', 'REFUND_CORRECTION_SESSION_CLOSED', 'REFUND_CORRECTION_DAY_SEALED',
];
