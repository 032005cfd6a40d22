// One sealed journal entry as the service lists it, and the kind each entry type is filtered by.

export type JournalOrigin = 'retail' | 'tarvo' | 'system';

export interface JournalPayment {
  method?: string;
  payment_scheme?: string | null;
  amount_cents?: number;
  /** A payment by gift card or credit note: the stored value it spent. */
  stored_value_id?: string;
  code_last4?: string;
  /** Entries written by the rental platform name their methods with labels. */
  paymentMethod?: string;
}

export interface JournalPayload {
  lines?: unknown[];
  payments?: JournalPayment[];
  mode?: string;
  sale_id?: string;
  initiated_by?: string;
  settlement?: { legs?: { method?: string; amount_cents?: number }[] };
  fiscal?: { settlements?: { method?: string; amount_cents?: number }[]; [key: string]: unknown };
  credit_note_issued?: { stored_value_id?: string; code_last4?: string };
  reason?: { code?: string; note?: string | null };
  correction_kind?: string;
  closure_number?: number;
  fiscal_totals?: { ticket_count?: number };
  opening_float_cents?: number;
  counted_cash_cents?: number;
  variance_cents?: number;
  variance_reason?: string;
  category?: string;
  customer?: { company_name?: string | null; first_name?: string | null; last_name?: string | null };
  [key: string]: unknown;
}

export interface JournalEntry {
  id: string;
  sequence_number: number;
  terminal_id: string;
  terminal_label?: string | null;
  terminal_is_system?: boolean;
  entry_type: string;
  origin?: JournalOrigin;
  occurred_at?: string | null;
  created_at?: string | null;
  amount_total_cents: number;
  operator_user_id?: string | null;
  operator_first_name?: string | null;
  operator_last_name?: string | null;
  operator_avatar_hue?: number | null;
  entry_hash: string;
  sale_id?: string | null;
  sale_receipt_number?: string | null;
  sale_note_preview?: string | null;
  sale_quote_id?: string | null;
  corrected_sale_receipt_number?: string | null;
  /** On sale entries: the customer, note flag and cash session the sale has now, and the closure that sealed its day. */
  sale_customer_id?: string | null;
  sale_customer_name?: string | null;
  sale_note_is_public?: boolean;
  sale_cash_session_id?: string | null;
  act_session_status?: 'open' | 'closed' | null;
  sale_closure?: { period_type: string; closure_number: number } | null;
  /** On refunds: the cash session the refund was made in, and its receipt. */
  entry_cash_session_id?: string | null;
  refund_receipt_number?: string | null;
  initiated_by?: string | null;
  tarvo_booking?: unknown;
  cash_session?: { opening_entry_id: string | null; closing_entry_id: string | null; variance_entry_id: string | null } | null;
  payload: JournalPayload;
}

export const JOURNAL_FILTER_KINDS = ['sale', 'refund', 'avoir', 'correction', 'session_open', 'session_close', 'cash_movement', 'closure', 'tarvo'] as const;
export type JournalFilterKind = (typeof JOURNAL_FILTER_KINDS)[number];

export const JOURNAL_CHANNELS = ['all', 'counter', 'online'] as const;
export type JournalChannel = (typeof JOURNAL_CHANNELS)[number];

/** The retail entry types and their kind; a refund into a credit note is the `avoir` kind. */
const RETAIL_KIND = {
  sale: 'sale',
  deposit_capture: 'sale',
  refund: 'refund',
  correction: 'correction',
  session_open: 'session_open',
  session_close: 'session_close',
  cash_variance_justification: 'session_close',
  cash_in: 'cash_movement',
  cash_out: 'cash_movement',
  bank_deposit: 'cash_movement',
  cheque_deposit: 'cash_movement',
  z_closure: 'closure',
  monthly_closure: 'closure',
  yearly_closure: 'closure',
} as const satisfies Record<string, JournalFilterKind>;

export type RetailEntryType = keyof typeof RETAIL_KIND;
export const RETAIL_ENTRY_TYPES = Object.keys(RETAIL_KIND) as RetailEntryType[];

export function isRetailEntryType(type: string): type is RetailEntryType {
  return Object.hasOwn(RETAIL_KIND, type);
}

/** Any type outside the retail set was written by the rental platform. */
export const isPlatformEntry = (entry: Pick<JournalEntry, 'entry_type'>) => !isRetailEntryType(entry.entry_type);

export function filterKindOf(entry: Pick<JournalEntry, 'entry_type' | 'payload'>): JournalFilterKind {
  if (!isRetailEntryType(entry.entry_type)) return 'tarvo';
  if (entry.entry_type === 'refund' && entry.payload?.mode === 'credit_note') return 'avoir';
  return RETAIL_KIND[entry.entry_type];
}

/** The entry's time: when it happened, else when it was written. */
export const entryTime = (entry: Pick<JournalEntry, 'occurred_at' | 'created_at'>) => entry.occurred_at ?? entry.created_at ?? '';

export const isBookingSale = (entry: JournalEntry) => entry.entry_type === 'sale' && entry.tarvo_booking != null;
/** A sale that only settles the balance of a booking. */
export const isBookingBalance = (entry: JournalEntry) => isBookingSale(entry) && (entry.payload?.lines?.length ?? 0) === 1;
export const isOnlineEntry = (entry: JournalEntry) => entry.origin === 'tarvo' || isPlatformEntry(entry);
