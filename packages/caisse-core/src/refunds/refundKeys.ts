import type { RefundRemainderMode } from './refundModes.ts';

// The idempotency keys of journal refunds, as a plain value the form keeps where it likes (in
// memory today). A key lives as long as a send of its selection may still be answered: it is
// reused for a retry and dropped once the outcome is known.

/** What a key stands for: a sale entry and the lines and packs chosen on it. */
export interface RefundKeyScope {
  readonly saleEntryId: string;
  readonly lines: readonly { readonly sale_line_id: string; readonly quantity: number }[];
  readonly packs: readonly { readonly sale_pack_id: string; readonly quantity: number }[];
}

export interface RefundKeyRecord {
  readonly saleEntryId: string;
  /** The chosen lines and packs, in a canonical form. */
  readonly selection: string;
  readonly remainderMode: RefundRemainderMode | null;
  readonly key: string;
  /** A send with this key may have been recorded: until it is answered, the key stays whatever changes. */
  readonly outcomeUnknown: boolean;
  /**
   * The service asked for a remainder mode: the card parts that went back are kept under this key,
   * so the first mode chosen completes the same send (a new key would pay them again).
   */
  readonly awaitingRemainder: boolean;
}

export type RefundKeyStore = readonly RefundKeyRecord[];

export const EMPTY_REFUND_KEYS: RefundKeyStore = [];

export interface RefundFailure {
  /** The HTTP status, or none when no answer came. */
  readonly status?: number | null;
  readonly code?: string | null;
}

/** Answers below 500 that leave the outcome open, or only ask for a remainder mode: the key is kept. */
const NOT_DEFINITIVE_CODES: readonly string[] = ['CARD_REFUND_IN_PROGRESS', 'CARD_REFUND_OUTCOME_UNKNOWN', 'CARD_REFUND_REMAINDER_REQUIRED'];

/** The service refused for good: an answer below 500 that is not one of the codes of an outcome still open. */
export function isDefinitiveRefundFailure({ status, code }: RefundFailure): boolean {
  if (status === null || status === undefined || status >= 500) return false;
  return !NOT_DEFINITIVE_CODES.includes(code ?? '');
}

const chosen = <T extends { readonly quantity: number }>(entries: readonly T[], id: (entry: T) => string): string[] =>
  entries
    .filter((entry) => entry.quantity > 0)
    .map((entry) => `${id(entry)}\u0000${entry.quantity}`)
    .sort();

const selectionOf = (scope: RefundKeyScope): string =>
  JSON.stringify([chosen(scope.lines, (line) => line.sale_line_id), chosen(scope.packs, (pack) => pack.sale_pack_id)]);

const matches = (record: RefundKeyRecord, scope: RefundKeyScope, selection: string): boolean =>
  record.saleEntryId === scope.saleEntryId && record.selection === selection;

/**
 * The key to send for a selection: the one already held while the remainder mode stays the same,
 * while an earlier send is unanswered, or when it completes a send that asked for a remainder mode;
 * else a new one from `newKey`, replacing it.
 */
export function refundKeyFor(
  store: RefundKeyStore,
  scope: RefundKeyScope,
  remainderMode: RefundRemainderMode | null,
  newKey: () => string,
): { readonly store: RefundKeyStore; readonly key: string } {
  const selection = selectionOf(scope);
  const held = store.find((record) => matches(record, scope, selection));
  if (held && (held.outcomeUnknown || held.remainderMode === remainderMode)) return { store, key: held.key };
  if (held?.awaitingRemainder && remainderMode !== null) {
    const completed: RefundKeyRecord = { ...held, remainderMode, awaitingRemainder: false };
    return { store: store.map((entry) => (entry === held ? completed : entry)), key: held.key };
  }
  const record: RefundKeyRecord = { saleEntryId: scope.saleEntryId, selection, remainderMode, key: newKey(), outcomeUnknown: false, awaitingRemainder: false };
  return { store: [...store.filter((entry) => entry !== held), record], key: record.key };
}

/** A refund of the entry went through: none of its keys may be sent again. */
export function refundKeysAfterSuccess(store: RefundKeyStore, saleEntryId: string): RefundKeyStore {
  return store.filter((record) => record.saleEntryId !== saleEntryId);
}

/** A definitive failure frees the selection's key; any other keeps it for the retry. */
export function refundKeysAfterFailure(store: RefundKeyStore, scope: RefundKeyScope, failure: RefundFailure): RefundKeyStore {
  const selection = selectionOf(scope);
  if (isDefinitiveRefundFailure(failure)) return store.filter((record) => !matches(record, scope, selection));
  // Asking for a remainder mode records nothing yet, but keeps the key for the mode chosen next;
  // every other open outcome may have been recorded.
  const awaitingRemainder = failure.code === 'CARD_REFUND_REMAINDER_REQUIRED';
  return store.map((record) => (matches(record, scope, selection) ? { ...record, outcomeUnknown: !awaitingRemainder, awaitingRemainder } : record));
}

/** The send of the entry whose outcome is unknown, whose selection the form keeps until it is retried. */
export function unansweredRefundOf(store: RefundKeyStore, saleEntryId: string): RefundKeyRecord | null {
  return store.find((record) => record.saleEntryId === saleEntryId && record.outcomeUnknown) ?? null;
}
