import type { CashSession, CurrentSession, ExpectedCash, OpeningReference } from './cash.types.ts';

/**
 * The till's cash session as far as it is known. A failed lookup is `unknown`, never `none`:
 * offering to open a drawer that may already be open would fork the day's cash.
 */
export type SessionLookup =
  | { state: 'loading' }
  | { state: 'unknown'; error: unknown }
  | { state: 'none'; current: CurrentSession }
  | { state: 'open'; current: CurrentSession; session: CashSession };

export function sessionLookupOf(query: { data?: CurrentSession | undefined; error?: unknown; isPending: boolean }): SessionLookup {
  if (query.error) return { state: 'unknown', error: query.error };
  if (query.isPending || !query.data) return { state: 'loading' };
  const current = query.data;
  return current.session && current.session.status === 'open' ? { state: 'open', current, session: current.session } : { state: 'none', current };
}

/** The till shows its closed-register state (with the open action) only when it knows no drawer is open. */
export function showsClosedRegister(lookup: SessionLookup, shopLive: boolean, quotesOnly: boolean): boolean {
  return lookup.state === 'none' && shopLive && !quotesOnly;
}

export type ExpectedTerm = { key: 'float' | 'sales' | 'refunds' | 'cash_in' | 'cash_out' | 'bank_deposits'; sign: 1 | -1; cents: number };

/** The terms of the expected cash as the count shows them: float and sales always, the others when not zero. */
export function expectedTerms(expected: ExpectedCash): ExpectedTerm[] {
  const terms: ExpectedTerm[] = [
    { key: 'float', sign: 1, cents: expected.opening_float_cents },
    { key: 'sales', sign: 1, cents: expected.cash_sales_cents },
    { key: 'refunds', sign: -1, cents: expected.cash_refunds_cents },
    { key: 'cash_in', sign: 1, cents: expected.cash_in_cents },
    { key: 'cash_out', sign: -1, cents: expected.cash_out_cents },
    { key: 'bank_deposits', sign: -1, cents: expected.bank_deposits_cents },
  ];
  return terms.filter((term) => term.key === 'float' || term.key === 'sales' || term.cents !== 0);
}

/** Whether a sealed variance asks for a reason: above the threshold it must be given before leaving, else it may wait. */
export function reasonRequirement(varianceCents: number, thresholdCents: number): 'none' | 'optional' | 'required' {
  if (varianceCents === 0) return 'none';
  return Math.abs(varianceCents) > thresholdCents ? 'required' : 'optional';
}

/**
 * A closing whose variance needed a reason and got none (the window closed, the call failed):
 * asked for again whenever the till opens, until it is given.
 */
export function varianceAwaitingReason(lastClosed: CashSession | null | undefined, thresholdCents: number): CashSession | null {
  if (!lastClosed || lastClosed.status !== 'closed' || lastClosed.variance_reason) return null;
  return reasonRequirement(lastClosed.variance_cents ?? 0, thresholdCents) === 'required' ? lastClosed : null;
}

/** How the float typed at opening stands against the drawer's reference, if there is one to compare with. */
export function openingDifference(floatCents: number | null, reference: OpeningReference | undefined) {
  if (floatCents === null || !reference || reference.reference_cents === null || reference.source === 'none' || reference.source === 'hidden') return null;
  const difference = floatCents - reference.reference_cents;
  if (difference === 0) return null;
  return { direction: difference < 0 ? ('less' as const) : ('more' as const), cents: Math.abs(difference), against: reference.source === 'setting' ? ('setting' as const) : ('left' as const) };
}

/** Why the close button waits, or null when the count may be sent. */
export function closeBlocker(input: {
  expectedLoading: boolean;
  counted: { kind: string; cents?: number };
  /** The terminal's total while the card check is due (empty means not checked), else null. */
  card: { kind: string } | null;
  saving: boolean;
}): 'loading' | 'no_count' | 'invalid_count' | 'invalid_card' | 'saving' | null {
  if (input.saving) return 'saving';
  if (input.expectedLoading) return 'loading';
  if (input.counted.kind === 'absent') return 'no_count';
  if (input.counted.kind !== 'amount') return 'invalid_count';
  // A refused total is never sent as "not checked".
  if (input.card?.kind === 'refused') return 'invalid_card';
  return null;
}

/** After the count is sealed: a visible count with no variance ends there; a blind count always shows its result. */
export function showsSealedResult(closed: CashSession, blind: boolean): boolean {
  return blind || (closed.variance_cents ?? 0) !== 0;
}
