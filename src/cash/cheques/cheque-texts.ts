import type { ChequeStatus } from '@tarvo/caisse-core';
import type { BadgeTone } from '../../components';
import { errorMessage } from '../../errors/code-table.ts';

// The service's refusals this screen names; any other reads as the generic text.
const NAMED = new Set([
  'CHEQUE_ALREADY_DEPOSITED', 'CHEQUE_ALREADY_REJECTED', 'CHEQUE_NOT_YET_DUE', 'CHEQUE_NUMBER_MISSING', 'CHEQUE_HELD_AS_CAUTION', 'CHEQUE_CAUTION_RETURNED',
  'CHEQUE_NOT_DEPOSITED', 'CHEQUE_FROZEN_AFTER_DEPOSIT', 'CHEQUE_FROZEN_AFTER_REJECTION', 'CHEQUE_REJECTION_NOTE_REQUIRED', 'CHEQUE_DEPOSIT_EMPTY', 'INVALID_DEPOSIT_DATE', 'CHEQUE_DEPOSIT_ALREADY_REVERSED', 'CHEQUE_DEPOSIT_HAS_REJECTED_CHEQUE',
]);

/** A refusal's text key: `cheque.error_` and the code in lower case, else the generic text. */
export function chequeRefusalKey(error: unknown): string {
  const code = errorMessage(error).split(':')[0]!.trim();
  return NAMED.has(code) ? `cheque.error_${code.toLowerCase()}` : 'cheque.error_generic';
}

export const STATUS_TONES: Record<ChequeStatus, BadgeTone> = {
  to_deposit: 'brand', pending_due: 'warning', deposited: 'success', rejected: 'danger', in_caution: 'info', caution_returned: 'neutral',
};
