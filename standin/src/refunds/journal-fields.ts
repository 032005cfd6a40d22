// The fields a listed refund entry carries besides every entry's: the drawer it was paid from and
// its own receipt number, read from its sealed payload.

export interface RefundListingFields {
  entry_cash_session_id?: string | null;
  refund_receipt_number?: string | null;
}

export function refundListingFieldsOf(entryType: string, payload: { refund_receipt_number?: string; entry_cash_session_id?: string | null }): RefundListingFields {
  if (entryType !== 'refund') return {};
  return { entry_cash_session_id: payload.entry_cash_session_id ?? null, refund_receipt_number: payload.refund_receipt_number ?? null };
}
