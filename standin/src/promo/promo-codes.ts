// The shop's promo codes: created once, then only archived and unarchived; each sale that takes
// one counts a use and keeps what it took.

import { type PromoCodeFilter, type PromoCodeInput, type PromoCodeRecord } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';

export interface PromoCodeRow extends PromoCodeRecord {
  establishment_id: string;
}

export function presentPromoCode({ establishment_id: _shop, ...row }: PromoCodeRow): PromoCodeRecord {
  return row;
}

const FILTER_CLAUSE: Readonly<Record<PromoCodeFilter, string>> = {
  active: 'AND archived_at IS NULL',
  archived: 'AND archived_at IS NOT NULL',
  all: '',
};

export function listPromoCodes(db: Db, establishmentId: string, filter: PromoCodeFilter): PromoCodeRow[] {
  return db.prepare(`SELECT * FROM promo_codes WHERE establishment_id = ? ${FILTER_CLAUSE[filter]} ORDER BY code`).all(establishmentId) as PromoCodeRow[];
}

/** A code of the shop; another shop's is as missing as one that never was. */
export function findPromoCode(db: Db, establishmentId: string, id: string): PromoCodeRow {
  const row = db.prepare('SELECT * FROM promo_codes WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as PromoCodeRow | undefined;
  if (!row) throw new ApiError(404, 'PROMO_CODE_NOT_FOUND', id);
  return row;
}

export function createPromoCode(db: Db, establishmentId: string, input: PromoCodeInput, authorId: string, at: string): PromoCodeRow {
  // An archived code keeps its name: names are unique for the shop's whole history.
  if (db.prepare('SELECT 1 FROM promo_codes WHERE establishment_id = ? AND code = ?').get(establishmentId, input.code)) {
    throw new ApiError(409, 'PROMO_CODE_ALREADY_EXISTS', input.code);
  }
  const id = orderedId();
  db.prepare(
    `INSERT INTO promo_codes (id, establishment_id, code, description, discount_percent, discount_cents, min_cart_cents, max_uses, valid_from, valid_until, created_by, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id, establishmentId, input.code, input.description?.trim() || null, input.discount_percent ?? null, input.discount_cents ?? null,
    input.min_cart_cents ?? null, input.max_uses ?? null, input.valid_from, input.valid_until, authorId, at,
  );
  return findPromoCode(db, establishmentId, id);
}

export function setPromoCodeArchived(db: Db, code: PromoCodeRow, archivedAt: string | null): void {
  db.prepare('UPDATE promo_codes SET archived_at = ? WHERE id = ?').run(archivedAt, code.id);
}

export interface PromoUse {
  promoCodeId: string;
  saleId: string;
  receiptNumber: string;
  discountCents: number;
  operatorUserId: string;
  at: string;
}

export function recordPromoUse(db: Db, use: PromoUse): void {
  db.prepare('UPDATE promo_codes SET uses_count = uses_count + 1 WHERE id = ?').run(use.promoCodeId);
  db.prepare('INSERT INTO promo_code_uses (id, promo_code_id, sale_id, receipt_number, discount_cents, operator_user_id, used_at) VALUES (?, ?, ?, ?, ?, ?, ?)').run(
    orderedId(), use.promoCodeId, use.saleId, use.receiptNumber, use.discountCents, use.operatorUserId, use.at,
  );
}

export interface UsageWindow {
  from: string | null;
  to: string | null;
  limit: number;
  offset: number;
}

/** The sales that took a code in a window of instants, newest first, with the window's count and discount. */
export function promoCodeUsage(db: Db, codeId: string, window: UsageWindow) {
  const where = 'WHERE u.promo_code_id = ? AND (? IS NULL OR u.used_at >= ?) AND (? IS NULL OR u.used_at < ?)';
  const bounds = [codeId, window.from, window.from, window.to, window.to];
  const items = db
    .prepare(
      `SELECT u.used_at AS date, u.sale_id, u.receipt_number AS document, u.discount_cents AS amount_cents,
              trim(coalesce(us.first_name, '') || ' ' || coalesce(us.last_name, '')) AS operator
       FROM promo_code_uses u LEFT JOIN users us ON us.id = u.operator_user_id ${where}
       ORDER BY u.used_at DESC, u.id DESC LIMIT ? OFFSET ?`,
    )
    .all(...bounds, window.limit, window.offset);
  const totals = db.prepare(`SELECT count(*) AS total, coalesce(sum(u.discount_cents), 0) AS discount FROM promo_code_uses u ${where}`).get(...bounds) as { total: number; discount: number };
  return { items, total: totals.total, period_discount_cents: totals.discount };
}
