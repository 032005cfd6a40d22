import { ACCOUNTING_ACCOUNT } from '@tarvo/caisse-core';
import type { CategoryAccount, MappedAccount, MappingRow } from './accounting.api.ts';

/** The accounts typed in one mapped section, by row key; an empty text keeps the suggested account. */
export type AccountDraft = Readonly<Record<string, string>>;

export const draftOf = (rows: readonly MappedAccount[]): AccountDraft => Object.fromEntries(rows.map((row) => [row.key, row.account ?? '']));

/** Whether the section holds another account than the saved one once both are trimmed. */
export function draftChanged(saved: AccountDraft, draft: AccountDraft): boolean {
  return Object.keys(draft).some((key) => (draft[key] ?? '').trim() !== (saved[key] ?? '').trim());
}

/** An account the service takes: empty (the suggestion stays), or letters and digits once trimmed. */
export const acceptedAccount = (account: string) => account.trim() === '' || ACCOUNTING_ACCOUNT.test(account.trim());

/** The rows a save sends: those holding an account, trimmed, under the label the row is shown by. */
export function rowsToSave(draft: AccountDraft, labelOf: (key: string) => string): MappingRow[] {
  return Object.entries(draft)
    .map(([key, account]) => ({ key, account: account.trim(), label: labelOf(key) }))
    .filter((row) => row.account !== '');
}

export interface ShelfGroup {
  /** The account suggested for every shelf of the group. */
  account: string;
  shelves: CategoryAccount[];
}

/** The shelves by suggested account, the groups in account order and the shelves as listed. */
export function shelfGroups(shelves: readonly CategoryAccount[]): ShelfGroup[] {
  const groups = new Map<string, CategoryAccount[]>();
  for (const shelf of shelves) groups.set(shelf.default_account, [...(groups.get(shelf.default_account) ?? []), shelf]);
  return [...groups.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)).map(([account, members]) => ({ account, shelves: members }));
}

/** The one account every shelf of the group holds, or null when they differ. */
export function groupAccount(group: ShelfGroup, draft: AccountDraft): string | null {
  const accounts = new Set(group.shelves.map((shelf) => draft[shelf.key] ?? ''));
  return accounts.size === 1 ? [...accounts][0]! : null;
}
