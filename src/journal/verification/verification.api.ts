import { callService } from '../../services/remote-call.ts';

/** Where the first broken entry sits: a till's chain, or one the system keeps (closures, online rentals). */
export interface BrokenAt {
  sequence_number: number;
  terminal_label?: string | null;
  terminal_is_system?: boolean;
  terminal_kind?: string | null;
}

/** The service's verdict on a period of the journal, and on the technical-event log checked in the same run. */
export interface VerifyResult {
  valid: boolean;
  entry_count: number;
  reason?: string | null;
  broken_at?: BrokenAt | null;
  technical_log?: { valid: boolean; broken_at_sequence?: number | null } | null;
}

/** Two days, `YYYY-MM-DD`, either left out for an open end. */
export interface VerifyPeriod {
  start_date?: string;
  end_date?: string;
}

export const verifyJournal = (period: VerifyPeriod) => callService<VerifyResult>('/journal/verify', { body: period });
