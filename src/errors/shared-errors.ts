import { codeMatches, errorMessage, type CodeTable, keyFor } from './code-table.ts';

/** Shop-wide conditions any screen that sells, pays or closes can meet, before its own table. */
export const sharedErrorRows: CodeTable['rows'] = [
  { code: 'ESTABLISHMENT_INACTIVE', key: 'shop.locked_neutral' },
  { code: 'SHOP_NOT_LIVE', key: 'caisse.error_shop_not_live' },
  { code: 'SESSION_LOCK_BUSY', key: 'caisse.error_session_lock_busy' },
  { code: 'SESSION_LOCK_UNAVAILABLE', key: 'journal.regularisation_error_lock' },
  { code: 'PAYMENT_CORRECTION_LOCK_UNAVAILABLE', key: 'journal.regularisation_error_lock' },
];

export function sharedErrorKey(error: unknown, defaultKey: string): string {
  return keyFor({ match: 'contains', rows: sharedErrorRows, defaultKey }, error);
}

export function sharedErrorText(error: unknown, defaultKey: string, translate: (key: string) => string): string {
  return translate(sharedErrorKey(error, defaultKey));
}

export function isShopLocked(error: unknown): boolean {
  return codeMatches(errorMessage(error), 'ESTABLISHMENT_INACTIVE', 'contains');
}
