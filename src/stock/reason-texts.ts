import { accountOfReason } from '@tarvo/caisse-core';

/** The booking shown beside a reason ("Compte 6037"), or null where the reason leaves it open. */
export function accountText(reason: string, translate: (key: string, values?: Record<string, string>) => string): string | null {
  const account = accountOfReason(reason);
  if (!account) return null;
  return translate('stock_exit.account', { account: account === 'purchase_reduction' ? translate('stock_exit.account_purchase_reduction') : account });
}
