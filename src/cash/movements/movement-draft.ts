import { parseMoneyInput, type CashCategory, type CashDirection, type CashMovementInput, type CashMovementRecord, type CurrencyCode, type MoneyInput } from '@tarvo/caisse-core';

export interface MovementDraft {
  direction: CashDirection;
  category: CashCategory | null;
  amountText: string;
  label: string;
}

export type DraftReading =
  | { kind: 'ready'; amount: MoneyInput; body: Omit<CashMovementInput, 'idempotency_key'> }
  | { kind: 'blocked'; amount: MoneyInput; missing: 'amount' | 'category' | 'label' };

/**
 * What the form would send, or what stops it: the typed amount read by the money parser (above
 * zero), a category, and a label when the category is `other`, all before anything is sent.
 */
export function readDraft(draft: MovementDraft, currency: CurrencyCode): DraftReading {
  const amount = parseMoneyInput(draft.amountText, currency);
  if (amount.kind !== 'amount' || amount.cents <= 0) return { kind: 'blocked', amount, missing: 'amount' };
  if (draft.category === null || draft.category === 'caution') return { kind: 'blocked', amount, missing: 'category' };
  const label = draft.label.trim();
  if (draft.category === 'other' && label === '') return { kind: 'blocked', amount, missing: 'label' };
  return { kind: 'ready', amount, body: { direction: draft.direction, category: draft.category, amount_cents: amount.cents, label: label || null } };
}

export interface SendKey {
  key: string;
  print: string;
}

/**
 * The idempotency key of a send: the same request sent again keeps its key, so a lost answer never
 * records the movement twice; a changed request takes a new one.
 */
export function keyForSend(previous: SendKey | null, body: object, newKey: () => string): SendKey {
  const print = JSON.stringify(body);
  return previous?.print === print ? previous : { key: newKey(), print };
}

/** The movements of the drawer open now, then the earlier ones, each newest first as listed. */
export const groupOf = (movement: CashMovementRecord, openSessionId: string | null): 'current' | 'earlier' =>
  movement.cash_session_id === openSessionId ? 'current' : 'earlier';

export function orderedForGroups(movements: readonly CashMovementRecord[], openSessionId: string | null): CashMovementRecord[] {
  return [...movements.filter((row) => groupOf(row, openSessionId) === 'current'), ...movements.filter((row) => groupOf(row, openSessionId) === 'earlier')];
}

/** How the drawer moved: out and bank deposits take money away, and a cancellation undoes its movement. */
export function drawerSign(movement: CashMovementRecord): 1 | -1 {
  const out = movement.direction !== 'in';
  const sign = out ? -1 : 1;
  return (movement.reverses_movement_id === null ? sign : -sign) as 1 | -1;
}
