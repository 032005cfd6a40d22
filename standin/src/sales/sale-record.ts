// A recorded sale as the till reads it back (GET /sales/:id), and the pages of a customer's sales.

import type { Db } from '../db/database.ts';
import type { SaleRow } from '../documents/receipts/sale-receipt.ts';
import type { DocumentStore } from '../documents/store.ts';
import { ApiError } from '../http/errors.ts';
import { CURRENT_INVOICE_NUMBER, saleInvoiceFieldOf } from '../invoices/sale-fields.ts';
import { saleRefundFieldsOf } from '../refunds/sale-record-fields.ts';
import { saleDisplayFieldsOf } from './sale-display.ts';
import { currentSalePaymentsOf, saleSealOf } from './payment-corrections.ts';

interface StoredSale extends SaleRow {
  terminal_id: string;
  journal_entry_id: string;
  cash_session_id: string;
  day_sale_ordinal: number | null;
  note: string | null;
  note_is_public: number;
}

/** The sale with its lines, packs and payments, in the recording reply's fields and the record's own. */
export function saleRecordOf(db: Db, establishmentId: string, saleId: string, now = new Date(), documents?: DocumentStore) {
  const sale = db.prepare('SELECT * FROM sales WHERE id = ? AND establishment_id = ?').get(saleId, establishmentId) as StoredSale | undefined;
  if (!sale) throw new ApiError(404, 'SALE_NOT_FOUND');
  const lines = db
    .prepare(
      `SELECT product_id, variant_id, product_name, variant_label, custom_label, quantity, unit_ttc_cents, vat_rate, line_ttc_cents,
              line_discount_cents, line_discount_input_percent, line_discount_input_cents, eco_part_ttc_cents, sale_pack_id,
              price_rule_label, list_unit_ttc_cents, reference_unit_ttc_cents
         FROM sale_lines WHERE sale_id = ? ORDER BY position`,
    )
    .all(sale.id);
  const packs = db
    .prepare('SELECT id, pack_product_id, pack_name AS name, quantity, pricing_mode, gross_ttc_cents, total_ttc_cents FROM sale_packs WHERE sale_id = ? ORDER BY position')
    .all(sale.id);
  // Both add fields to the lines: the refund fields are read on top of the displayed lines.
  const display = saleDisplayFieldsOf(db, sale, lines, currentSalePaymentsOf(db, sale.id));
  const refunds = saleRefundFieldsOf(db, sale, display.lines, now);
  return {
    id: sale.id,
    establishment_id: sale.establishment_id,
    receipt_number: sale.receipt_number,
    occurred_at: sale.created_at,
    created_at: sale.created_at,
    terminal_id: sale.terminal_id,
    cash_session_id: sale.cash_session_id,
    operator_user_id: sale.operator_user_id,
    customer_id: sale.customer_id,
    note: sale.note,
    note_is_public: sale.note_is_public === 1,
    total_ht_cents: sale.total_ht_cents,
    total_vat_cents: sale.total_vat_cents,
    total_ttc_cents: sale.total_ttc_cents,
    adjustments: JSON.parse(sale.adjustments) as unknown[],
    by_rate: JSON.parse(sale.by_rate) as unknown[],
    packs,
    ...display,
    ...saleInvoiceFieldOf(db, sale, now, documents),
    sale_closure: saleSealOf(db, sale).closure,
    day_sale_ordinal: sale.day_sale_ordinal,
    issued_gift_cards: [],
    ...refunds,
  };
}

export interface SalesPageQuery {
  from: string | null;
  to: string | null;
  page: number;
  pageSize: number;
  sort: 'date' | 'total';
  dir: 'asc' | 'desc';
}

/** An instant of a history period from the query, null when absent; one that reads as no date is `INVALID_PERIOD`. */
export function instantParam(query: URLSearchParams, name: string): string | null {
  const text = query.get(name);
  if (text === null || text === '') return null;
  const parsed = Date.parse(text);
  if (Number.isNaN(parsed)) throw new ApiError(400, 'INVALID_PERIOD', name);
  return new Date(parsed).toISOString();
}

/** Reads the page parameters of a history list; a bad one is refused with its own code. */
export function salesPageQueryOf(query: URLSearchParams): SalesPageQuery {
  const whole = (name: string, fallback: number, max: number) => {
    const text = query.get(name);
    if (text === null || text === '') return fallback;
    const value = Number(text);
    if (!Number.isInteger(value) || value < 1 || value > max) throw new ApiError(400, 'INVALID_PAGE', name);
    return value;
  };
  const instant = (name: string) => instantParam(query, name);
  const sort = query.get('sort') ?? 'date';
  const dir = query.get('dir') ?? 'desc';
  if (sort !== 'date' && sort !== 'total') throw new ApiError(400, 'INVALID_SORT', 'sort');
  if (dir !== 'asc' && dir !== 'desc') throw new ApiError(400, 'INVALID_SORT', 'dir');
  return { from: instant('from'), to: instant('to'), page: whole('page', 1, 1_000_000), pageSize: whole('page_size', 15, 200), sort, dir };
}

// Fixed texts per sort, so that no request text reaches the SQL.
const ORDER_BY = {
  date: { asc: 's.created_at ASC, s.id ASC', desc: 's.created_at DESC, s.id DESC' },
  total: { asc: 's.total_ttc_cents ASC, s.created_at ASC', desc: 's.total_ttc_cents DESC, s.created_at DESC' },
} as const;

/** A page of a customer's sales in the shop: receipt, shop, the invoice that stands for it and total. */
export function customerSalesPage(db: Db, establishmentId: string, customerId: string, query: SalesPageQuery) {
  const where = `s.establishment_id = ? AND s.customer_id = ? AND (? IS NULL OR s.created_at >= ?) AND (? IS NULL OR s.created_at < ?)`;
  const parameters = [establishmentId, customerId, query.from, query.from, query.to, query.to];
  const { total } = db.prepare(`SELECT count(*) AS total FROM sales s WHERE ${where}`).get(...parameters) as { total: number };
  const rows = db
    .prepare(
      `SELECT s.id, s.receipt_number, s.created_at, s.establishment_id, e.name AS establishment_name, ${CURRENT_INVOICE_NUMBER} AS invoice_number, s.total_ttc_cents
         FROM sales s JOIN establishments e ON e.id = s.establishment_id
        WHERE ${where} ORDER BY ${ORDER_BY[query.sort][query.dir]} LIMIT ? OFFSET ?`,
    )
    .all(...parameters, query.pageSize, (query.page - 1) * query.pageSize);
  return { rows, total, page: query.page, page_size: query.pageSize };
}
