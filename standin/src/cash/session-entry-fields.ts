// A listed cash-session entry names its session, under the name a refund's entry names its own:
// the journal's drawer reads the documents that support the session's variance by it.

const SESSION_ENTRY_TYPES: ReadonlySet<string> = new Set(['session_open', 'session_close', 'cash_variance_justification']);

export function sessionListingFieldsOf(entryType: string, cashSessionId: string | null): { entry_cash_session_id?: string | null } {
  return SESSION_ENTRY_TYPES.has(entryType) ? { entry_cash_session_id: cashSessionId } : {};
}
