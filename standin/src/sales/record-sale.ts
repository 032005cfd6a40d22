// Recording a sale: the record, its lines and payments, the stock it takes, the rules it carried
// and its sealed journal entry, all in the one transaction of the request.

import { createHash, randomUUID } from 'node:crypto';
import { checkDiscountCeiling, CURRENCIES, isCurrencyCode, priceSale, type CurrencyCode, type DiscountPolicy, type PricedSale } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { appendEntry } from '../journal/chain.ts';
import { dayIn, shopTimeZone, startOfDayIn } from '../priceRules/shop-clock.ts';
import { appendStockMovement } from '../stock/ledger.ts';
import type { SaleBody, SaleLineBody, SalePaymentBody } from './sale-body.ts';
import { pricePacks, type PricedSalePack } from './sale-packs.ts';
import { checkTicket, saleTicketOf, type RuleVersions, type Verdict } from './ticket-check.ts';

export function shopCurrency(db: Db, establishmentId: string): CurrencyCode {
  const { currency } = db.prepare('SELECT currency FROM establishments WHERE id = ?').get(establishmentId) as { currency: string };
  return isCurrencyCode(currency) ? currency : 'EUR';
}

/** The refusal a blocking verdict gives, in the order the cashier can act on them. */
function refusalOf(verdict: Verdict, lines: readonly SaleLineBody[]): ApiError | null {
  if (verdict.missing_ids.length) return new ApiError(404, 'PRODUCT_NOT_FOUND', verdict.missing_ids.join(','));
  if (verdict.variant_required.length) return new ApiError(409, 'VARIANT_REQUIRED', verdict.variant_required.join(','));
  if (verdict.archived_variants.length) return new ApiError(409, 'VARIANT_ARCHIVED', verdict.archived_variants.join(','));
  if (verdict.archived.length) return new ApiError(409, 'PRODUCT_ARCHIVED', verdict.archived.join(','));
  if (verdict.not_for_sale.length) return new ApiError(409, 'PRODUCT_NOT_FOR_SALE', verdict.not_for_sale.join(','));
  if (verdict.unrated.length) return new ApiError(409, 'PRODUCT_VAT_RATE_MISSING', verdict.unrated.join(','));
  if (verdict.short.length) return new ApiError(409, 'INSUFFICIENT_STOCK');
  if (verdict.price_faults.length) {
    const names = verdict.price_faults.map((fault) => ({ product_name: lines[fault.line_index]!.product_name }));
    return new ApiError(409, 'PRICE_RULE_STALE', JSON.stringify({ lines: names }));
  }
  if (verdict.pack_faults.length) return new ApiError(409, 'PACK_STALE', verdict.pack_faults.map((fault) => fault.pack_index).join(','));
  return null;
}

// Methods the till can take today; terminal, stored-value and trade-in payments need their own records.
const TAKEN_METHODS = new Set(['cash', 'card', 'check', 'transfer', 'meal_voucher', 'holiday_voucher']);

/** The payments must be ones this service can record, and a rounding line must be the cash step's. */
function checkPayments(payments: readonly SalePaymentBody[], currency: CurrencyCode): void {
  const step = CURRENCIES[currency].cashRoundingStep;
  const rounding = payments.filter((payment) => payment.method === 'cash_rounding');
  for (const payment of payments) {
    if (payment.method === 'cash_rounding') continue;
    if (!TAKEN_METHODS.has(payment.method)) throw new ApiError(422, 'PAYMENT_METHOD_NOT_SUPPORTED', payment.method);
    if (payment.amount_cents <= 0) throw new ApiError(422, 'INVALID_PAYMENT_AMOUNT');
    if (payment.received_cents != null && (payment.method !== 'cash' || payment.received_cents < payment.amount_cents)) {
      throw new ApiError(422, 'INVALID_RECEIVED');
    }
  }
  if (rounding.length === 0) return;
  const cash = payments.filter((payment) => payment.method === 'cash').reduce((sum, payment) => sum + payment.amount_cents, 0);
  const [line] = rounding;
  if (rounding.length > 1 || step <= 1 || cash === 0 || cash % step !== 0 || Math.abs(line!.amount_cents) >= step || line!.amount_cents === 0) {
    throw new ApiError(422, 'INVALID_CASH_ROUNDING');
  }
}

/** A line the sale records: a ticket line, or a pack's component priced by the pack pricer. */
interface SoldLine {
  body: Pick<SaleLineBody, 'product_id' | 'variant_id' | 'product_name' | 'variant_label' | 'quantity' | 'unit_ttc_cents' | 'vat_rate' | 'eco_part_unit_ttc_cents'> &
    Partial<Pick<SaleLineBody, 'custom_label' | 'line_discount' | 'price_rule' | 'manual_price'>>;
  rule: RuleVersions[number];
  packDiscountCents: number | null;
  salePackId: string | null;
}

function soldLinesOf(body: SaleBody, ruleVersions: RuleVersions, packs: readonly PricedSalePack[], packIds: readonly string[]): SoldLine[] {
  const ticketLines = body.lines.map((line, index) => ({ body: line, rule: ruleVersions[index] ?? null, packDiscountCents: null, salePackId: null }));
  const components = packs.flatMap((pack, index) =>
    pack.components.map(({ choice, line }) => ({
      body: { ...choice, quantity: line.quantity, unit_ttc_cents: line.unitPriceCents },
      rule: null,
      packDiscountCents: line.lineDiscount?.resolved.amountCents ?? null,
      salePackId: packIds[index]!,
    })),
  );
  return [...ticketLines, ...components];
}

function priceOf(lines: readonly SoldLine[], adjustments: SaleBody['adjustments'], currency: CurrencyCode): PricedSale {
  const pricing = lines.map(({ body: line, packDiscountCents }) => ({
    grossTtcCents: line.unit_ttc_cents * line.quantity,
    vatRate: line.vat_rate,
    ecoPartTtcCents: (line.eco_part_unit_ttc_cents ?? 0) * line.quantity,
    quantity: line.quantity,
    lineDiscount:
      packDiscountCents !== null
        ? { resolved: { amountCents: packDiscountCents } }
        : line.line_discount
          ? { percent: line.line_discount.percent, amountCents: line.line_discount.amount_cents }
          : null,
  }));
  const reductions = (adjustments ?? []).map((adjustment) => ({ kind: adjustment.kind, percent: adjustment.percent, amountCents: adjustment.amount_cents }));
  return priceSale(pricing, reductions, currency);
}

/** Lines priced with the catalogue's VAT rate: a rate the till holds from before a change is refused. */
function checkRates(db: Db, lines: readonly SaleLineBody[]): void {
  for (const line of lines) {
    const { vat_rate } = db.prepare('SELECT vat_rate FROM products WHERE id = ?').get(line.product_id) as { vat_rate: number };
    if (vat_rate !== line.vat_rate) throw new ApiError(409, 'PRODUCT_VAT_RATE_CHANGED', line.product_name);
  }
}

export interface SaleWriter {
  db: Db;
  establishmentId: string;
  terminalId: string;
  sessionId: string;
  operatorUserId: string;
  /** What the operator may take off a ticket: the till checks it, and so does the service. */
  discountPolicy: DiscountPolicy;
  now: Date;
}

/** The line discounts and the manual discount together stay within what the operator may grant. */
function checkGrantedDiscounts(priced: PricedSale, policy: DiscountPolicy, currency: CurrencyCode): void {
  const manualCents = priced.adjustments.find((adjustment) => adjustment.kind === 'manual_discount')?.amountCents ?? 0;
  const ceiling = checkDiscountCeiling(
    { grossTtcCents: priced.grossTtcCents, totalDiscountCents: manualCents, totalLineDiscountCents: priced.totalLineDiscountCents },
    policy,
    currency,
  );
  if (ceiling.ok) return;
  if (ceiling.reason === 'forbidden') throw new ApiError(403, 'DISCOUNT_FORBIDDEN');
  throw new ApiError(403, 'DISCOUNT_EXCEEDS_CAP', `${ceiling.grantedCents} granted for an allowance of ${ceiling.allowanceCents}`);
}

/** Receipt numbers run on without gaps per shop; the transaction's write lock keeps them unique. */
function nextReceiptNumber(db: Db, establishmentId: string): string {
  const { count } = db.prepare('SELECT count(*) AS count FROM sales WHERE establishment_id = ?').get(establishmentId) as { count: number };
  return `T-${String(count + 1).padStart(6, '0')}`;
}

function dayOrdinalOf(db: Db, establishmentId: string, now: Date): number {
  const zone = shopTimeZone(db, establishmentId);
  const dayStart = startOfDayIn(dayIn(now, zone), zone).toISOString();
  const { count } = db.prepare('SELECT count(*) AS count FROM sales WHERE establishment_id = ? AND created_at >= ?').get(establishmentId, dayStart) as { count: number };
  return count + 1;
}

function markRulesUsed(db: Db, versions: RuleVersions, at: string): void {
  for (const versionId of new Set(versions.flatMap((rule) => (rule ? [rule.versionId] : [])))) {
    db.prepare('UPDATE price_rules SET used_at = ? WHERE used_at IS NULL AND id = (SELECT rule_id FROM price_rule_versions WHERE id = ?)').run(at, versionId);
  }
}

/** What the till asked for, kept with the sale so the record can be matched to its request later. */
const requestDigestOf = (body: SaleBody) => createHash('sha256').update(JSON.stringify(body)).digest('hex');

/** Checks the ticket again, recomputes its totals and records it; the caller's transaction holds it all together. */
export function recordSale(writer: SaleWriter, body: SaleBody) {
  const { db, establishmentId, terminalId, sessionId, operatorUserId, now } = writer;
  const currency = shopCurrency(db, establishmentId);
  const { verdict, ruleVersions } = checkTicket(db, establishmentId, saleTicketOf(body), currency, now);
  const refusal = refusalOf(verdict, body.lines);
  if (refusal) throw refusal;
  checkRates(db, body.lines);
  checkPayments(body.payments, currency);
  const packs = pricePacks(db, establishmentId, body.packs ?? [], currency);
  const packIds = packs.map(() => randomUUID());
  const soldLines = soldLinesOf(body, ruleVersions, packs, packIds);
  const priced = priceOf(soldLines, body.adjustments, currency);
  checkGrantedDiscounts(priced, writer.discountPolicy, currency);
  const paid = body.payments.reduce((sum, payment) => sum + payment.amount_cents, 0);
  if (paid !== priced.totalTtcCents) throw new ApiError(422, 'PAYMENT_TOTAL_MISMATCH', `${paid} paid for ${priced.totalTtcCents}`);

  const id = randomUUID();
  const at = now.toISOString();
  const receipt = nextReceiptNumber(db, establishmentId);
  const dayOrdinal = dayOrdinalOf(db, establishmentId, now);
  const byRate = priced.byRate.map((bucket) => ({ vat_rate: bucket.vatRate, ht_cents: bucket.netHtCents, vat_cents: bucket.netVatCents, ttc_cents: bucket.netTtcCents }));
  const adjustments = priced.adjustments.map((adjustment) => ({
    kind: adjustment.kind,
    percent: adjustment.percent,
    input_cents: adjustment.inputCents,
    base_ttc_cents: adjustment.baseTtcCents,
    amount_cents: adjustment.amountCents,
  }));
  db.prepare(
    `INSERT INTO sales (id, establishment_id, terminal_id, cash_session_id, receipt_number, day_sale_ordinal, idempotency_key, request_digest,
       operator_user_id, customer_id, note, note_is_public, total_ht_cents, total_vat_cents, total_ttc_cents, adjustments, by_rate, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id, establishmentId, terminalId, sessionId, receipt, dayOrdinal, body.idempotency_key, requestDigestOf(body), operatorUserId, body.customer_id ?? null,
    body.note ?? null, body.note_is_public ? 1 : 0, priced.totalHtCents, priced.totalVatCents, priced.totalTtcCents,
    JSON.stringify(adjustments), JSON.stringify(byRate), at,
  );

  const replyLines = soldLines.map(({ body: line, rule, salePackId }, position) => {
    const pricedLine = priced.lines[position]!;
    db.prepare(
      `INSERT INTO sale_lines (id, sale_id, position, product_id, variant_id, product_name, variant_label, custom_label, quantity, unit_ttc_cents,
         vat_rate, line_ttc_cents, line_discount_cents, line_discount_input_percent, line_discount_input_cents, eco_part_ttc_cents,
         price_rule_version_id, price_rule_label, list_unit_ttc_cents, manual_price, sale_pack_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(
      randomUUID(), id, position, line.product_id, line.variant_id ?? null, line.product_name, line.variant_label ?? null, line.custom_label ?? null,
      line.quantity, line.unit_ttc_cents, line.vat_rate, pricedLine.netTtcCents, pricedLine.lineDiscountCents, line.line_discount?.percent ?? null,
      line.line_discount?.amount_cents ?? null, pricedLine.ecoPartTtcCents, rule?.versionId ?? null, rule?.label ?? null,
      line.price_rule?.list_unit_ttc_cents ?? null,
      line.manual_price ? 1 : 0,
      salePackId,
    );
    moveStock(writer, line);
    return {
      product_name: line.product_name,
      variant_label: line.variant_label ?? null,
      custom_label: line.custom_label ?? null,
      quantity: line.quantity,
      unit_ttc_cents: line.unit_ttc_cents,
      vat_rate: line.vat_rate,
      line_ttc_cents: pricedLine.netTtcCents,
      line_discount_cents: pricedLine.lineDiscountCents,
      line_discount_input_percent: line.line_discount?.percent ?? null,
      line_discount_input_cents: line.line_discount?.amount_cents ?? null,
      eco_part_ttc_cents: pricedLine.ecoPartTtcCents,
      sale_pack_id: salePackId,
      price_rule_label: rule?.label ?? null,
      list_unit_ttc_cents: line.price_rule?.list_unit_ttc_cents ?? null,
      reference_unit_ttc_cents: null,
    };
  });
  body.payments.forEach((payment, position) =>
    db
      .prepare('INSERT INTO sale_payments (id, sale_id, position, method, payment_scheme, amount_cents, received_cents) VALUES (?, ?, ?, ?, ?, ?, ?)')
      .run(randomUUID(), id, position, payment.method, payment.payment_scheme ?? null, payment.amount_cents, payment.received_cents ?? null),
  );
  const replyPacks = packs.map((pack, position) => recordPack(db, id, position, packIds[position]!, pack, replyLines));
  markRulesUsed(db, ruleVersions, at);

  const entry = appendEntry(db, {
    establishmentId,
    terminalId,
    entryType: 'sale',
    occurredAt: at,
    amountTotalCents: priced.totalTtcCents,
    operatorUserId,
    saleId: id,
    cashSessionId: sessionId,
    payload: {
      receipt_number: receipt,
      currency,
      total_ht_cents: priced.totalHtCents,
      total_vat_cents: priced.totalVatCents,
      total_ttc_cents: priced.totalTtcCents,
      by_rate: byRate,
      adjustments,
      lines: replyLines.map((line) => ({
        product_name: line.product_name,
        quantity: line.quantity,
        unit_ttc_cents: line.unit_ttc_cents,
        vat_rate: line.vat_rate,
        line_ttc_cents: line.line_ttc_cents,
        sale_pack_id: line.sale_pack_id,
      })),
      packs: replyPacks.map((pack) => ({ id: pack.id, name: pack.name, quantity: pack.quantity, total_ttc_cents: pack.total_ttc_cents })),
      payments: body.payments.map((payment) => ({ method: payment.method, amount_cents: payment.amount_cents })),
    },
  });
  db.prepare('UPDATE sales SET journal_entry_id = ? WHERE id = ?').run(entry.id, id);

  return {
    id,
    receipt_number: receipt,
    total_ht_cents: priced.totalHtCents,
    total_vat_cents: priced.totalVatCents,
    total_ttc_cents: priced.totalTtcCents,
    adjustments,
    by_rate: byRate,
    lines: replyLines,
    packs: replyPacks,
    day_sale_ordinal: dayOrdinal,
    issued_gift_cards: [],
  };
}

/** A pack's record; its total is what its component lines come to once every reduction is spread. */
function recordPack(db: Db, saleId: string, position: number, id: string, priced: PricedSalePack, lines: readonly { sale_pack_id: string | null; line_ttc_cents: number }[]) {
  const { pack } = priced;
  const total = lines.filter((line) => line.sale_pack_id === id).reduce((sum, line) => sum + line.line_ttc_cents, 0);
  db.prepare(
    `INSERT INTO sale_packs (id, sale_id, position, pack_product_id, pack_name, quantity, pricing_mode, pack_price_cents, line_discount_input_percent,
       line_discount_input_cents, gross_ttc_cents, total_ttc_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id, saleId, position, pack.pack_product_id, priced.name, pack.quantity, pack.pricing_mode, pack.pack_price_cents ?? null,
    pack.line_discount?.percent ?? null, pack.line_discount?.amount_cents ?? null, priced.grossTtcCents, total,
  );
  return {
    id,
    pack_product_id: pack.pack_product_id,
    name: priced.name,
    quantity: pack.quantity,
    pricing_mode: pack.pricing_mode,
    gross_ttc_cents: priced.grossTtcCents,
    total_ttc_cents: total,
  };
}

/** A sale takes its units off the shelf of articles whose stock is counted. */
function moveStock(writer: SaleWriter, line: Pick<SaleLineBody, 'product_id' | 'variant_id' | 'quantity'>): void {
  const counted = line.variant_id
    ? writer.db.prepare('SELECT stock_qty FROM product_variants WHERE id = ?').get(line.variant_id)
    : writer.db.prepare('SELECT stock_qty FROM products WHERE id = ?').get(line.product_id);
  if ((counted as { stock_qty: number | null }).stock_qty === null) return;
  appendStockMovement(writer.db, {
    establishmentId: writer.establishmentId,
    productId: line.product_id,
    variantId: line.variant_id ?? null,
    quantityDelta: -line.quantity,
    reason: 'sale',
    source: 'sale',
    operatorUserId: writer.operatorUserId,
    terminalId: writer.terminalId,
    at: writer.now.toISOString(),
  });
}
