import { currentValues, type CashMovementRecord } from '@tarvo/caisse-core';
import type { TFunction } from 'i18next';
import type { CodeRow } from '../../errors/code-table.ts';

/** The service's refusals of recording or cancelling a movement. */
export const movementRefusalRows: readonly CodeRow[] = [
  { code: 'NO_OPEN_SESSION', key: 'cash.error_no_open_session' },
  { code: 'CASH_MOVEMENT_SESSION_CLOSED', key: 'cash.error_session_closed' },
  { code: 'CASH_MOVEMENT_ALREADY_REVERSED', key: 'cash.error_already_reversed' },
  { code: 'CASH_MOVEMENT_IS_SUPPLIER_PAYMENT', key: 'cash.error_supplier_payment' },
  { code: 'CASH_MOVEMENT_IS_CAUTION', key: 'cash.error_caution' },
  { code: 'CASH_MOVEMENT_OTHER_TERMINAL', key: 'cash.error_other_terminal' },
  { code: 'CASH_MOVEMENT_NOT_FOUND', key: 'cash.error_not_found' },
  { code: 'CASH_LABEL_REQUIRED', key: 'cash.error_label_required' },
  { code: 'REGULARISATION_STALE', key: 'cash.error_regularisation_stale' },
  { code: 'CASH_MOVEMENT_ALREADY_REGULARISED', key: 'cash.error_regularisation_stale' },
  { code: 'CASH_MOVEMENT_REGULARISATION_SESSION_STILL_OPEN', key: 'cash.error_session_still_open' },
  { code: 'CASH_MOVEMENT_REGULARISATION_UNCHANGED', key: 'cash.error_regularisation_unchanged' },
  { code: 'REGULARISATION_UNREADABLE', key: 'cash.error_regularisation_unreadable' },
  { code: 'REGULARISATION_REASON_REQUIRED', key: 'cash.error_reason_required' },
  { code: 'REGULARISATION_CLOSURE_BUSY', key: 'cash.error_closure_busy' },
  { code: 'REGULARISATION_LOCK_UNAVAILABLE', key: 'cash.error_closure_busy' },
];

/** Refusals after which the movement is read again: what the owner corrected from has changed. */
export const RELOADING_REFUSALS = ['REGULARISATION_STALE', 'CASH_MOVEMENT_ALREADY_REGULARISED'];

/** A movement is shown by its label (the corrected one after a regularisation), else its category's name; a cancellation says so. */
export function movementName(movement: CashMovementRecord, t: TFunction): string {
  const name = currentValues(movement).label ?? t(`cash.category_${movement.category}_label`);
  return movement.reverses_movement_id ? t('cash.reversal_of', { name }) : name;
}
