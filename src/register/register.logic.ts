import { parseMoney } from '../money';
import type { TakenOverNote } from '../services/register-takeover.ts';

/** A register as the service describes it. */
export interface RegisterRecord {
  id: string;
  label: string;
  status: 'active' | 'retired' | string;
  last_seen_at: string | null;
  live: boolean;
  locked_until: string | null;
  resident: { user_id: string; name: string } | null;
}

export type RegisterStatus =
  | { kind: 'loading' }
  | { kind: 'ready'; register: RegisterRecord }
  | { kind: 'none'; takenOver: TakenOverNote | null }
  | { kind: 'unverified'; label: string | null };

export interface RegisterStatusInputs {
  hasSessionToken: boolean;
  /** The answer of GET `/terminals/me`: pending, a register, 404, or another failure. */
  answer: { kind: 'pending' } | { kind: 'register'; register: RegisterRecord } | { kind: 'not-found' } | { kind: 'failed' };
  registerTokenStored: boolean;
  storedLabel: string | null;
  takenOver: TakenOverNote | null;
}

export function deriveRegisterStatus(inputs: RegisterStatusInputs): RegisterStatus {
  const { answer } = inputs;
  if (!inputs.hasSessionToken || answer.kind === 'pending') return { kind: 'loading' };
  if (answer.kind === 'register') return { kind: 'ready', register: answer.register };
  if (answer.kind === 'failed' && inputs.registerTokenStored) return { kind: 'unverified', label: inputs.storedLabel };
  return { kind: 'none', takenOver: inputs.takenOver };
}

/** The register label of the frame and reports. */
export function registerLabelOf(status: RegisterStatus): string | null {
  if (status.kind === 'ready') return status.register.label;
  return status.kind === 'unverified' ? status.label : null;
}

export type LastSeen =
  | { key: 'register.seen_never' }
  | { key: 'register.seen_now' }
  | { key: 'register.seen_minutes'; minutes: number }
  | { key: 'register.seen_today' | 'register.seen_yesterday' | 'register.seen_on'; at: Date };

/** Which words describe a register's last activity, seen from `now` in local time. */
export function lastSeen(lastSeenAt: string | null, live: boolean, now: Date): LastSeen {
  const at = lastSeenAt ? new Date(lastSeenAt) : null;
  // A register in use now is never "never used", whatever the service last noted.
  if (!at || Number.isNaN(at.getTime())) return { key: live ? 'register.seen_now' : 'register.seen_never' };
  const elapsed = now.getTime() - at.getTime();
  if (elapsed < 0 || live) return { key: 'register.seen_now' };
  if (elapsed < 3_600_000) return { key: 'register.seen_minutes', minutes: Math.floor(elapsed / 60_000) };
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  if (at >= midnight) return { key: 'register.seen_today', at };
  const previousMidnight = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  return { key: at >= previousMidnight ? 'register.seen_yesterday' : 'register.seen_on', at };
}

export type CountedCash = { ok: true; cents: number } | { ok: false; reason: 'empty' | 'invalid' };

/** A counted drawer amount typed in the shop's currency, to minor units, never through a float. */
export function parseCountedCash(text: string): CountedCash {
  const parsed = parseMoney(text);
  if (parsed.kind === 'absent') return { ok: false, reason: 'empty' };
  return parsed.kind === 'amount' ? { ok: true, cents: parsed.cents } : { ok: false, reason: 'invalid' };
}
