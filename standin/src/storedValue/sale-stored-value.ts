// Credit notes and gift cards spent on a sale: each is checked against its record, and debited in
// the sale's transaction so that no two sales ever spend the same balance.

import type { StoredValueKind } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import type { SalePaymentBody } from '../sales/sale-body.ts';
import { isExpired, storedValueByCode, type StoredValueRow } from './stored-values.ts';

const CODE_FIELD: Readonly<Record<StoredValueKind, 'credit_note_code' | 'gift_card_code'>> = { credit_note: 'credit_note_code', gift_card: 'gift_card_code' };

/** The refusal codes of each kind, as the till's tables read them. */
const REFUSAL: Readonly<Record<StoredValueKind, Record<'required' | 'missing' | 'inactive' | 'expired' | 'customer' | 'balance', string>>> = {
  credit_note: {
    required: 'CREDIT_NOTE_CODE_REQUIRED',
    missing: 'CREDIT_NOTE_NOT_FOUND',
    inactive: 'CREDIT_NOTE_NOT_ACTIVE',
    expired: 'CREDIT_NOTE_NOT_ACTIVE',
    customer: 'CREDIT_NOTE_CUSTOMER_MISMATCH',
    balance: 'CREDIT_NOTE_INSUFFICIENT_BALANCE',
  },
  gift_card: {
    required: 'GIFT_CARD_CODE_REQUIRED',
    missing: 'GIFT_CARD_NOT_FOUND',
    inactive: 'GIFT_CARD_NOT_ACTIVE',
    expired: 'GIFT_CARD_EXPIRED',
    customer: 'GIFT_CARD_CUSTOMER_MISMATCH',
    balance: 'GIFT_CARD_INSUFFICIENT_BALANCE',
  },
};

export const isStoredValueMethod = (method: string): method is StoredValueKind => method === 'credit_note' || method === 'gift_card';

export interface StoredValueSpend {
  readonly paymentIndex: number;
  readonly card: StoredValueRow;
  readonly amountCents: number;
}

export interface SpendContext {
  readonly establishmentId: string;
  readonly customerId: string | null;
  readonly today: string;
  /** The ticket sells a gift card: no stored value pays for it. */
  readonly sellsGiftCard: boolean;
}

/**
 * The cards the payments spend, each checked against its record: its kind, its state and end day,
 * the customer it is reserved to, and what the ticket takes from it altogether against its balance.
 */
export function checkStoredValueSpends(db: Db, payments: readonly SalePaymentBody[], context: SpendContext): StoredValueSpend[] {
  const spends: StoredValueSpend[] = [];
  payments.forEach((payment, paymentIndex) => {
    if (!isStoredValueMethod(payment.method)) return;
    const kind = payment.method;
    const refusal = REFUSAL[kind];
    if (context.sellsGiftCard) throw new ApiError(422, 'GIFT_CARD_PAID_WITH_STORED_VALUE');
    const code = payment[CODE_FIELD[kind]];
    if (!code) throw new ApiError(422, refusal.required);
    const card = storedValueByCode(db, context.establishmentId, code);
    if (!card) throw new ApiError(404, refusal.missing);
    if (card.kind !== kind) throw new ApiError(422, 'STORED_VALUE_KIND_MISMATCH');
    if (card.state !== 'active') throw new ApiError(409, refusal.inactive);
    if (isExpired(card, context.today)) throw new ApiError(409, refusal.expired);
    if (card.customer_id !== null && card.customer_id !== context.customerId) throw new ApiError(409, refusal.customer);
    spends.push({ paymentIndex, card, amountCents: payment.amount_cents });
  });
  const claimed = new Map<string, number>();
  for (const spend of spends) {
    const total = (claimed.get(spend.card.id) ?? 0) + spend.amountCents;
    if (total > spend.card.balance_cents) throw new ApiError(409, REFUSAL[spend.card.kind].balance);
    claimed.set(spend.card.id, total);
  }
  return spends;
}

/**
 * A write to a card while another till's transaction holds the data (past the connection's wait)
 * is refused as busy: the cashier tries again in a moment, and nothing of this sale is kept.
 */
export function whileCardFree<T>(write: () => T): T {
  try {
    return write();
  } catch (error) {
    if (error instanceof Error && 'code' in error && typeof error.code === 'string' && error.code.startsWith('SQLITE_BUSY')) {
      throw new ApiError(409, 'STORED_VALUE_BUSY');
    }
    throw error;
  }
}

export interface SpendRecord {
  readonly saleId: string;
  readonly operatorUserId: string;
  readonly at: string;
}

/**
 * Takes each spend off its card inside the sale's transaction. The debit itself holds the balance
 * at or above zero: a sale that committed first leaves this one refused, never overdrawn.
 */
export function debitStoredValueSpends(db: Db, spends: readonly StoredValueSpend[], record: SpendRecord): Map<number, { stored_value_id: string; code_last4: string }> {
  const debited = new Map<number, { stored_value_id: string; code_last4: string }>();
  for (const { paymentIndex, card, amountCents } of spends) {
    const taken = whileCardFree(() =>
      db.prepare("UPDATE stored_values SET balance_cents = balance_cents - ? WHERE id = ? AND state = 'active' AND balance_cents >= ?").run(amountCents, card.id, amountCents),
    );
    if (taken.changes !== 1) throw new ApiError(409, REFUSAL[card.kind].balance);
    db.prepare('INSERT INTO stored_value_movements (id, stored_value_id, kind, amount_cents, sale_id, operator_user_id, at) VALUES (?, ?, ?, ?, ?, ?, ?)').run(
      orderedId(), card.id, 'spent', -amountCents, record.saleId, record.operatorUserId, record.at,
    );
    debited.set(paymentIndex, { stored_value_id: card.id, code_last4: card.code_last4 });
  }
  return debited;
}
