/** The reasons the service names on its own; any other one is an old unit or marking number. */
const NAMED_REASONS = new Set(['payments', 'customer', 'deposits']);

/** The warning of an invoice that no longer matches its sale, or null while it still does. */
export function outdatedWarningKey(reasons: readonly string[]): string | null {
  const distinct = new Set(reasons);
  if (distinct.size === 0) return null;
  if (distinct.size > 1) return 'journal.invoice_outdated_several';
  const [reason] = distinct;
  return NAMED_REASONS.has(reason!) ? `journal.invoice_outdated_${reason}` : 'journal.invoice_outdated';
}
