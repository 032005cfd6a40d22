import type { VerifyResult } from './verification.api.ts';

/** One text of a verdict: its key and what it shows. */
export interface VerdictText {
  key: string;
  params?: Record<string, string | number>;
}

/** What a verdict shows, in order: the outcome, then what is known of the break, then the technical log's warning. */
export interface VerdictView {
  valid: boolean;
  headline: VerdictText;
  /** The count of entries checked, for a valid journal. */
  detail: VerdictText | null;
  reason: VerdictText | null;
  /** Shown in monospace. */
  place: VerdictText | null;
  technicalLog: { warning: VerdictText; at: VerdictText | null } | null;
}

const REASONS: Record<string, string> = {
  hash_chain: 'journal.verify_reason_hash_chain',
  entries_removed: 'journal.verify_reason_entries_removed',
  signature: 'journal.verify_reason_signature',
};

function placeOf(brokenAt: NonNullable<VerifyResult['broken_at']>): VerdictText {
  const seq = brokenAt.sequence_number;
  if (brokenAt.terminal_is_system) {
    return { key: brokenAt.terminal_kind === 'closure' ? 'journal.verify_at_closures' : 'journal.verify_at_online', params: { seq } };
  }
  return { key: 'journal.verify_at_register', params: { register: brokenAt.terminal_label || '-', seq } };
}

export function verdictView(result: VerifyResult): VerdictView {
  const log = result.technical_log;
  const logAt = log?.broken_at_sequence;
  return {
    valid: result.valid,
    headline: { key: result.valid ? 'journal.verify_ok' : 'journal.verify_broken' },
    detail: result.valid ? { key: 'journal.verify_ok_detail', params: { count: result.entry_count } } : null,
    reason: !result.valid && result.reason && REASONS[result.reason] ? { key: REASONS[result.reason]! } : null,
    place: !result.valid && result.broken_at ? placeOf(result.broken_at) : null,
    technicalLog:
      log && !log.valid
        ? { warning: { key: 'journal.verify_technical_altered' }, at: typeof logAt === 'number' ? { key: 'journal.verify_technical_at', params: { seq: logAt } } : null }
        : null,
  };
}
