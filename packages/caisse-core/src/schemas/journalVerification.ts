import { z } from 'zod';

/** A calendar day that exists (`2026-02-30` does not). */
const calendarDay = z.string().refine((value) => {
  const instant = Date.parse(`${value}T00:00:00Z`);
  return /^\d{4}-\d{2}-\d{2}$/.test(value) && !Number.isNaN(instant) && new Date(instant).toISOString().startsWith(value);
}, 'INVALID_PERIOD');

/** The period a verification of the journal covers: two days, either left open, the start not after the end. */
export const journalVerifyRequestSchema = z
  .object({ start_date: calendarDay.nullish(), end_date: calendarDay.nullish() })
  .refine(({ start_date: start, end_date: end }) => !start || !end || start <= end, 'INVALID_PERIOD');
export type JournalVerifyRequest = z.infer<typeof journalVerifyRequestSchema>;

export const TECHNICAL_EVENTS_MAX_PAGE_SIZE = 200;
const positive = z.coerce.number().int('INVALID_PAGE').positive('INVALID_PAGE');

/** The page of the technical-event log asked for: positive integers, at most 200 a page. */
export const technicalEventsPageSchema = z.object({
  page: positive.default(1),
  page_size: positive.max(TECHNICAL_EVENTS_MAX_PAGE_SIZE, 'INVALID_PAGE').default(50),
});

export type VerifyFailureReason = 'hash_chain' | 'entries_removed' | 'signature';

/** The first broken entry: its place in a till's chain or in one the system keeps (closures, online rentals). */
export interface VerifyBrokenAt {
  sequence_number: number;
  terminal_label: string | null;
  terminal_is_system: boolean;
  terminal_kind: 'register' | 'closure' | 'online';
}

/** The verdict on a period of the journal, and on the technical-event log checked in the same run. */
export interface VerifyResult {
  valid: boolean;
  entry_count: number;
  reason?: VerifyFailureReason;
  broken_at?: VerifyBrokenAt;
  technical_log: { valid: boolean; broken_at_sequence: number | null };
}
