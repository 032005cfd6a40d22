// A recorded sale as its receipt shows it: the shop's legal identity and document context, then
// the lines, packs, totals and payments as they were recorded.

import {
  documentContextOf,
  isVatTreatment,
  legalIdentityOf,
  paymentMethodLabel,
  printAmount,
  printDate,
  printPercent,
  printTime,
  type DocumentContext,
  type SaleReceiptRecord,
} from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';
import { ApiError } from '../../http/errors.ts';
import { shopCurrency } from '../../sales/record-sale.ts';
import { companyIdentityOf, establishmentLegalOf, establishmentLocaleOf } from '../../routes/legal-identity.ts';
import { fullName } from '../../routes/accounts.ts';
import { licenceNumberOf } from '../../routes/identity.ts';
import { exchangeRefundNumberOf } from '../../returns/exchange-receipt.ts';

export interface SaleRow {
  id: string;
  establishment_id: string;
  receipt_number: string;
  operator_user_id: string;
  customer_id: string | null;
  vat_treatment: string | null;
  total_ht_cents: number;
  total_vat_cents: number;
  total_ttc_cents: number;
  adjustments: string;
  by_rate: string;
  created_at: string;
}

interface LineRow {
  product_name: string;
  variant_label: string | null;
  custom_label: string | null;
  quantity: number;
  unit_ttc_cents: number;
  vat_rate: number;
  vat_scheme: string | null;
  condition: string | null;
  stored_value: number;
  line_discount_cents: number;
  line_discount_input_percent: number | null;
  line_discount_input_cents: number | null;
  eco_part_ttc_cents: number;
  sale_pack_id: string | null;
  price_rule_label: string | null;
  list_unit_ttc_cents: number | null;
  reference_unit_ttc_cents: number | null;
}

interface PaymentRow {
  method: string;
  amount_cents: number;
  received_cents: number | null;
  cheque_number: string | null;
}

interface StoredAdjustment {
  kind: string;
  percent: number | null;
  input_cents: number | null;
  amount_cents: number;
}

/** The sale with this id in this shop; one of another shop is not found, as one that does not exist. */
export function saleOfShop(db: Db, establishmentId: string, saleId: string): SaleRow {
  const sale = db.prepare('SELECT * FROM sales WHERE id = ? AND establishment_id = ?').get(saleId, establishmentId) as SaleRow | undefined;
  if (!sale) throw new ApiError(404, 'SALE_NOT_FOUND');
  return sale;
}

/** Who vouched for a training sale: the supervisor of the seller's training session when it was made. */
export function trainingOf(db: Db, sale: Pick<SaleRow, 'establishment_id' | 'operator_user_id' | 'created_at'>): { supervisorName: string | null } | null {
  const shop = db.prepare('SELECT training_twin_of FROM establishments WHERE id = ?').get(sale.establishment_id) as { training_twin_of: string | null };
  if (!shop.training_twin_of) return null;
  const supervisor = db
    .prepare(
      `SELECT u.first_name, NULLIF(u.last_name, '') AS last_name FROM training_sessions t JOIN users u ON u.id = t.supervisor_user_id
        WHERE t.establishment_id = ? AND t.user_id = ? AND t.started_at <= ? AND (t.ended_at IS NULL OR t.ended_at >= ?)
        ORDER BY t.started_at DESC LIMIT 1`,
    )
    .get(shop.training_twin_of, sale.operator_user_id, sale.created_at, sale.created_at) as { first_name: string; last_name: string | null } | undefined;
  return { supervisorName: supervisor ? fullName(supervisor) : null };
}

/** What the cashier gave for a discount on the whole ticket: its percentage, else its amount. */
function adjustmentLabel(ctx: DocumentContext, adjustment: StoredAdjustment): string | null {
  if (adjustment.percent !== null) return printPercent(ctx, adjustment.percent);
  return adjustment.input_cents !== null ? printAmount(ctx, adjustment.input_cents) : null;
}

function discountInputOf(line: LineRow) {
  if (line.line_discount_input_percent !== null) return { type: 'percent' as const, value: line.line_discount_input_percent };
  return line.line_discount_input_cents !== null ? { type: 'amount' as const, value: line.line_discount_input_cents } : null;
}

function paymentsOf(payments: readonly PaymentRow[], locale: string) {
  return payments.map((payment) => ({
    label: paymentMethodLabel(payment.method, locale),
    tendered_cents: payment.received_cents ?? payment.amount_cents,
    ...(payment.cheque_number ? { detail: payment.cheque_number } : {}),
  }));
}

/** The refund an exchange's new sale came with, named on its receipt. */
function exchangeReceiptOf(db: Db, saleId: string): { exchange_refund_receipt_number?: string } {
  const number = exchangeRefundNumberOf(db, saleId);
  return number ? { exchange_refund_receipt_number: number } : {};
}

/** The receipt record of a recorded sale of the shop. */
export function saleReceiptRecord(db: Db, sale: SaleRow): SaleReceiptRecord {
  const shopId = sale.establishment_id;
  const currency = shopCurrency(db, shopId);
  const company = companyIdentityOf(db, shopId);
  const legal = establishmentLegalOf(db, shopId);
  const { locale, timezone } = establishmentLocaleOf(db, shopId);
  const training = trainingOf(db, sale);
  const ctx = documentContextOf({ legalCountryCode: legal.legal_country_code, documentLocale: locale, timezone, currency, training });
  const occurredAt = new Date(sale.created_at);
  const operator = db.prepare('SELECT first_name FROM users WHERE id = ?').get(sale.operator_user_id) as { first_name: string } | undefined;

  // A line does not record its article's condition nor VAT scheme: they are read from the article.
  const lines = db
    .prepare(
      `SELECT l.*, COALESCE(p.vat_scheme, 'normal') AS vat_scheme, COALESCE(p.condition, 'new') AS condition
         FROM sale_lines l LEFT JOIN products p ON p.id = l.product_id WHERE l.sale_id = ? ORDER BY l.position`,
    )
    .all(sale.id) as LineRow[];
  const packs = db.prepare('SELECT id, pack_name, quantity FROM sale_packs WHERE sale_id = ? ORDER BY position').all(sale.id) as { id: string; pack_name: string; quantity: number }[];
  const payments = db.prepare('SELECT * FROM sale_payments WHERE sale_id = ? ORDER BY position').all(sale.id) as PaymentRow[];
  const byRate = JSON.parse(sale.by_rate) as { vat_rate: number; ht_cents: number; vat_cents: number; ttc_cents: number }[];
  const adjustments = JSON.parse(sale.adjustments) as StoredAdjustment[];
  const change = payments.reduce((sum, payment) => sum + (payment.received_cents === null ? 0 : payment.received_cents - payment.amount_cents), 0);

  return {
    ctx,
    legal: legalIdentityOf(company, legal, { operatorFirstName: operator?.first_name, documentLocale: locale }),
    has_logo: false,
    phone: legal.phone,
    occurred_at_label: `${printDate(ctx, occurredAt)} ${printTime(ctx, occurredAt)}`,
    receipt_number: sale.receipt_number,
    ...exchangeReceiptOf(db, sale.id),
    lines: lines.map((line) => ({
      product_name: line.product_name,
      variant_label: line.variant_label,
      custom_label: line.custom_label,
      quantity: line.quantity,
      unit_ttc_cents: line.unit_ttc_cents,
      vat_rate: line.vat_rate,
      vat_scheme: line.vat_scheme === 'margin' ? 'margin' : 'normal',
      condition: line.condition,
      stored_value: line.stored_value === 1,
      line_discount_cents: line.line_discount_cents,
      line_discount_input: discountInputOf(line),
      eco_part_ttc_cents: line.eco_part_ttc_cents,
      unit_identifiers: [],
      pack_key: line.sale_pack_id,
      price_rule_label: line.price_rule_label,
      list_unit_ttc_cents: line.list_unit_ttc_cents,
      reference_unit_ttc_cents: line.reference_unit_ttc_cents,
    })),
    packs: packs.map((pack) => ({ key: pack.id, name: pack.pack_name, quantity: pack.quantity })),
    vat_breakdown: byRate.map((row) => ({
      vat_rate: row.vat_rate,
      vat_scheme: 'normal',
      vat_treatment: isVatTreatment(sale.vat_treatment) ? sale.vat_treatment : 'standard',
      net_ht_cents: row.ht_cents,
      net_vat_cents: row.vat_cents,
      net_ttc_cents: row.ttc_cents,
    })),
    total_ht_cents: sale.total_ht_cents,
    total_vat_cents: sale.total_vat_cents,
    total_ttc_cents: sale.total_ttc_cents,
    gross_ttc_cents: lines.reduce((sum, line) => sum + line.unit_ttc_cents * line.quantity, 0),
    adjustments: adjustments.map((adjustment) => ({ kind: adjustment.kind, label: adjustmentLabel(ctx, adjustment), amount_cents: adjustment.amount_cents })),
    payments: paymentsOf(payments, ctx.locale),
    change_cents: change,
    // A training receipt carries no scan-back code: it bears the real shop's licence and a number the
    // real shop's sales also use, so scanned at the real till it would open a real sale.
    licence_number: training ? null : licenceNumberOf(db, shopId),
  };
}
