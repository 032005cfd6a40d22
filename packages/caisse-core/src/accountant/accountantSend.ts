import { isEmailAddress } from '../text/emailAddress.ts';

/** The accountant receives the shop's files at up to this many mailboxes. */
export const ACCOUNTANT_EMAIL_LIMIT = 3;

/** The note a user may add to a file sent to the accountant, once trimmed. */
export const ACCOUNTANT_MESSAGE_LIMIT = 1000;

/** The stored documents a send may name instead of uploading them. */
export const ACCOUNTANT_SOURCES = ['invoices', 'quotes', 'archive', 'supplier_invoices', 'supply_documents'] as const;
export type AccountantSource = (typeof ACCOUNTANT_SOURCES)[number];

export const isAccountantSource = (value: unknown): value is AccountantSource => ACCOUNTANT_SOURCES.includes(value as AccountantSource);

/** An address of the accountant; a bounce marks it undeliverable until the list is saved again. */
export interface AccountantAddress {
  address: string;
  undeliverable: boolean;
}

/** The accountant's mailboxes and software (an accounting format id), as the service keeps them. */
export interface AccountantSettings {
  addresses: AccountantAddress[];
  software: string | null;
}

/** The addresses as they are saved: trimmed, blanks dropped, the first of addresses equal but for case kept. */
export function accountantEmailList(entries: readonly string[]): string[] {
  const seen = new Set<string>();
  const kept: string[] = [];
  for (const entry of entries) {
    const address = entry.trim();
    const key = address.toLowerCase();
    if (address === '' || seen.has(key)) continue;
    seen.add(key);
    kept.push(address);
  }
  return kept;
}

/** Why a list of addresses cannot be saved, or null when it can. */
export function accountantEmailsRefusal(emails: readonly string[]): 'TOO_MANY_ACCOUNTANT_EMAILS' | 'INVALID_EMAIL_FORMAT' | null {
  if (emails.length > ACCOUNTANT_EMAIL_LIMIT) return 'TOO_MANY_ACCOUNTANT_EMAILS';
  return emails.every(isEmailAddress) ? null : 'INVALID_EMAIL_FORMAT';
}
