// Recording a sale: the record, its lines and payments, the stock it takes, the rules it carried
// and its sealed journal entry, all in the one transaction of the request.

import { createHash } from 'node:crypto';
import {
  canonicalJson,
  checkDiscountCeiling,
  CURRENCIES,
  isCurrencyCode,
  priceSale,
  receiptNumber,
  typedPriceReductionCents,
  type CurrencyCode,
  type DiscountPolicy,
  type PricedSale,
  type VatTreatment,
} from '@tarvo/caisse-core';
import { customerOf } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { ApiError } from '../http/errors.ts';
import { appendEntry } from '../journal/chain.ts';
import { dayIn, shopTimeZone, startOfDayIn } from '../priceRules/shop-clock.ts';
import { appendStockMovement } from '../stock/ledger.ts';
import { attachTerminalPayments, checkTerminalPayments } from '../terminal/sale-terminal.ts';
import { checkStoredValueSpends, debitStoredValueSpends } from '../storedValue/sale-stored-value.ts';
import { checkSaleGiftCards, issueSaleGiftCards, storedValueLinesOf } from '../storedValue/sale-gift-cards.ts';
import type { PromoCodeRow } from '../promo/promo-codes.ts';
import { checkSalePromo, promoReductionOf, recordSalePromo, salePromoOf } from '../promo/sale-promo.ts';
import { checkSaleTradeIns, recordSaleTradeIns } from '../tradeIns/sale-trade-ins.ts';
import { checkSaleVat, recordSaleVat, saleVatPayload } from '../vat/sale-vat.ts';
import type { SaleBody, SaleLineBody, SalePaymentBody } from './sale-body.ts';
import { pricePacks, type PricedSalePack } from './sale-packs.ts';
import { recordSaleUnits, sealedUnitsOf } from './sale-units.ts';
import { recordSaleMarkings } from '../engraving/sale-markings.ts';
import { sealedGiftCardsOf } from './sale-display.ts';
import { checkSaleTenders } from '../payments/payment-tenders.ts';
import { checkSaleBooking, recordSaleBooking } from '../rental/sale-booking.ts';
import { catalogueUnitOf, checkTicket, saleTicketOf, type RuleVersions, type TicketCatalogue, type Verdict } from './ticket-check.ts';

export function shopCurrency(db: Db, establishmentId: string): CurrencyCode {
  const { currency } = db.prepare('SELECT currency FROM establishments WHERE id = ?').get(establishmentId) as { currency: string };
  return isCurrencyCode(currency) ? currency : 'EUR';
}

/** The refusal a blocking verdict gives, in the order the cashier can act on them. */
export function refusalOf(verdict: Verdict, lines: readonly SaleLineBody[]): ApiError | null {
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

// Methods the till can take today; terminal, stored-value and trade-in payments are checked against their own records.
const TAKEN_METHODS = new Set(['cash', 'card', 'card_stripe', 'check', 'transfer', 'meal_voucher', 'holiday_voucher', 'credit_note', 'gift_card', 'trade_in']);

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

export function soldLinesOf(
  lines: readonly SaleLineBody[],
  ruleVersions: RuleVersions,
  packs: readonly PricedSalePack[],
  packIds: readonly string[],
  catalogue: TicketCatalogue,
): SoldLine[] {
  const ticketLines = lines.map((line, index) => ({ body: line, rule: ruleVersions[index] ?? null, packDiscountCents: null, salePackId: null }));
  // A component's rate and eco-part were checked against its article; its names are the article's.
  const namesOf = (choice: PricedSalePack['components'][number]['choice']) => ({
    product_name: catalogue.article.get(choice.product_id)!.name,
    variant_label: catalogue.sizeOf(choice.product_id, choice.variant_id)?.label ?? null,
  });
  const components = packs.flatMap((pack, index) =>
    pack.components.map(({ choice, line }) => ({
      body: { ...choice, ...namesOf(choice), quantity: line.quantity, unit_ttc_cents: line.unitPriceCents },
      rule: null,
      packDiscountCents: line.lineDiscount?.resolved.amountCents ?? null,
      salePackId: packIds[index]!,
    })),
  );
  return [...ticketLines, ...components];
}

export function priceOf(lines: readonly SoldLine[], adjustments: SaleBody['adjustments'], promo: PromoCodeRow | null, currency: CurrencyCode, treatment: VatTreatment): PricedSale {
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
  const reductions = (adjustments ?? []).map((adjustment) =>
    adjustment.kind === 'promo_code' ? promoReductionOf(promo!) : { kind: adjustment.kind, percent: adjustment.percent, amountCents: adjustment.amount_cents },
  );
  return priceSale(pricing, reductions, currency, treatment);
}

/**
 * A ticket line as the catalogue names and taxes it: the article's name, size label, VAT rate and
 * eco-part are the record's, whatever the request says; only the price, the quantity, the label
 * the cashier typed and the reductions are the till's (and each is checked).
 */
export function catalogueLineOf(line: SaleLineBody, catalogue: TicketCatalogue): SaleLineBody {
  const article = catalogue.article.get(line.product_id)!;
  const size = catalogue.sizeOf(article.id, line.variant_id);
  return {
    ...line,
    product_name: article.name,
    variant_label: size?.label ?? null,
    // The check refuses an article without a rate (`PRODUCT_VAT_RATE_MISSING`) before this.
    vat_rate: article.vat_rate!,
    eco_part_unit_ttc_cents: article.eco_part_ttc_cents,
  };
}

/** What the typed prices of the ticket take off the catalogue's, for the discount ceiling. */
function typedPriceCentsOf(lines: readonly SaleLineBody[], catalogue: TicketCatalogue): number {
  return typedPriceReductionCents(
    lines.flatMap((line) => {
      if (!line.manual_price) return [];
      const article = catalogue.article.get(line.product_id)!;
      return [{ quantity: line.quantity, unitTtcCents: line.unit_ttc_cents, catalogueUnitTtcCents: catalogueUnitOf(article, catalogue.sizeOf(article.id, line.variant_id)) }];
    }),
  );
}

export interface SaleWriter {
  db: Db;
  establishmentId: string;
  terminalId: string;
  sessionId: string;
  operatorUserId: string;
  /** What the operator may take off a ticket: the till checks it, and so does the service. */
  discountPolicy: DiscountPolicy;
  /** The operator may sell free of VAT. */
  mayExemptVat: boolean;
  now: Date;
  /** Seals the codes of the gift cards the sale issues. */
  signingKey: Buffer;
}

/** The line discounts, the typed prices and the manual discount together stay within what the operator may grant. */
function checkGrantedDiscounts(priced: PricedSale, typedPriceCents: number, policy: DiscountPolicy, currency: CurrencyCode): void {
  const manualCents = priced.adjustments.find((adjustment) => adjustment.kind === 'manual_discount')?.amountCents ?? 0;
  const ceiling = checkDiscountCeiling(
    { grossTtcCents: priced.grossTtcCents, totalDiscountCents: manualCents, totalLineDiscountCents: priced.totalLineDiscountCents, typedPriceReductionCents: typedPriceCents },
    policy,
    currency,
  );
  if (ceiling.ok) return;
  if (ceiling.reason === 'forbidden') throw new ApiError(403, 'DISCOUNT_FORBIDDEN');
  throw new ApiError(403, 'DISCOUNT_EXCEEDS_CAP', `${ceiling.grantedCents} granted for an allowance of ${ceiling.allowanceCents}`);
}

/**
 * The shop's next receipt number and the sale's place in its business day, from the shop's sale
 * counter, moved in the sale's own transaction (whose write lock keeps both unique and gapless).
 * A shop without a counter yet, whose sales were recorded before counters were kept, starts it
 * from those sales once.
 */
function nextSaleNumbers(db: Db, establishmentId: string, now: Date): { receipt: string; dayOrdinal: number } {
  const zone = shopTimeZone(db, establishmentId);
  const day = dayIn(now, zone);
  let counter = db.prepare('SELECT receipts, day, day_sales FROM sale_counters WHERE establishment_id = ?').get(establishmentId) as
    | { receipts: number; day: string; day_sales: number }
    | undefined;
  if (!counter) {
    const dayStart = startOfDayIn(day, zone).toISOString();
    counter = db
      .prepare('SELECT count(*) AS receipts, ? AS day, count(CASE WHEN created_at >= ? THEN 1 END) AS day_sales FROM sales WHERE establishment_id = ?')
      .get(day, dayStart, establishmentId) as { receipts: number; day: string; day_sales: number };
  }
  const receipts = counter.receipts + 1;
  const daySales = counter.day === day ? counter.day_sales + 1 : 1;
  db.prepare(
    `INSERT INTO sale_counters (establishment_id, receipts, day, day_sales) VALUES (?, ?, ?, ?)
     ON CONFLICT (establishment_id) DO UPDATE SET receipts = excluded.receipts, day = excluded.day, day_sales = excluded.day_sales`,
  ).run(establishmentId, receipts, day, daySales);
  return { receipt: receiptNumber(receipts), dayOrdinal: daySales };
}

/** A method's total over the payments, each method once, in the order of its first payment. */
function paymentsByMethod(payments: readonly SalePaymentBody[]): { method: string; amount_cents: number }[] {
  const totals = new Map<string, number>();
  for (const payment of payments) totals.set(payment.method, (totals.get(payment.method) ?? 0) + payment.amount_cents);
  return [...totals].map(([method, amount_cents]) => ({ method, amount_cents }));
}

function markRulesUsed(db: Db, versions: RuleVersions, at: string): void {
  for (const versionId of new Set(versions.flatMap((rule) => (rule ? [rule.versionId] : [])))) {
    db.prepare('UPDATE price_rules SET used_at = ? WHERE used_at IS NULL AND id = (SELECT rule_id FROM price_rule_versions WHERE id = ?)').run(at, versionId);
  }
}

/** What the till asked for, kept with the sale so the record can be matched to its request later. */
const requestDigestOf = (body: SaleBody) => createHash('sha256').update(canonicalJson(body)).digest('hex');

/** Checks the ticket again, recomputes its totals and records it; the caller's transaction holds it all together. */
export function recordSale(writer: SaleWriter, body: SaleBody) {
  const { db, establishmentId, terminalId, sessionId, operatorUserId, now } = writer;
  const currency = shopCurrency(db, establishmentId);
  const today = dayIn(now, shopTimeZone(db, establishmentId));
  // Before the catalogue's verdict: a card on the retired gift-card article is a card refusal, not an archived article.
  const giftCards = checkSaleGiftCards(db, body, { establishmentId, currency, today });
  const { verdict, ruleVersions, catalogue } = checkTicket(db, establishmentId, saleTicketOf(body), currency, now);
  const refusal = refusalOf(verdict, body.lines);
  if (refusal) throw refusal;
  const customerId = body.customer_id ?? null;
  if (customerId !== null && !customerOf(db, establishmentId, customerId)) throw new ApiError(404, 'CUSTOMER_NOT_FOUND', customerId);
  const booking = checkSaleBooking(db, establishmentId, body);
  const vat = checkSaleVat({ db, establishmentId, mayExemptVat: writer.mayExemptVat, catalogue, now }, body);
  checkPayments(body.payments, currency);
  checkTerminalPayments(db, establishmentId, body.payments);
  checkSaleTenders(db, establishmentId, body.payments);
  const packs = pricePacks(db, establishmentId, body.packs ?? [], currency);
  const packIds = packs.map(() => orderedId());
  const ticketLines = body.lines.map((line) => catalogueLineOf(line, catalogue));
  const soldLines = soldLinesOf(ticketLines, ruleVersions, packs, packIds, catalogue);
  const promo = salePromoOf(db, establishmentId, body.adjustments);
  const priced = priceOf(soldLines, body.adjustments, promo, currency, vat.treatment);
  checkSalePromo(db, establishmentId, promo, priced.grossTtcCents, now);
  checkGrantedDiscounts(priced, typedPriceCentsOf(body.lines, catalogue), writer.discountPolicy, currency);
  checkSaleTradeIns(db, establishmentId, body, priced.totalTtcCents, now);
  const paid = body.payments.reduce((sum, payment) => sum + payment.amount_cents, 0);
  if (paid !== priced.totalTtcCents) throw new ApiError(422, 'PAYMENT_TOTAL_MISMATCH', `${paid} paid for ${priced.totalTtcCents}`);
  const spends = checkStoredValueSpends(db, body.payments, { establishmentId, customerId, today, sellsGiftCard: giftCards.length > 0 });

  const id = orderedId();
  const at = now.toISOString();
  const spent = debitStoredValueSpends(db, spends, { saleId: id, operatorUserId, at });
  const { receipt, dayOrdinal } = nextSaleNumbers(db, establishmentId, now);
  const byRate = priced.byRate.map((bucket) => ({ vat_rate: bucket.vatRate, ht_cents: bucket.netHtCents, vat_cents: bucket.netVatCents, ttc_cents: bucket.netTtcCents }));
  const adjustments = priced.adjustments.map((adjustment) => ({
    kind: adjustment.kind,
    percent: adjustment.percent,
    input_cents: adjustment.inputCents,
    base_ttc_cents: adjustment.baseTtcCents,
    amount_cents: adjustment.amountCents,
    ...(adjustment.kind === 'promo_code' ? { promo_code_id: promo!.id, label: adjustment.label } : {}),
  }));
  const replyLines = soldLines.map(({ body: line, rule, salePackId }, position) => {
    const pricedLine = priced.lines[position]!;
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
  const replyPacks = packs.map((pack, position) => packReplyOf(packIds[position]!, pack, replyLines));

  // The cards first, so that the entry seals which line issued which card.
  const issuedGiftCards = issueSaleGiftCards(db, giftCards, { signingKey: writer.signingKey, establishmentId, saleId: id, operatorUserId, at });
  // The entry first: the sale row names it and, once written, never changes.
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
      lines: replyLines.map((line, position) => ({
        ...sealedUnitsOf(soldLines[position]!.body),
        product_name: line.product_name,
        quantity: line.quantity,
        unit_ttc_cents: line.unit_ttc_cents,
        vat_rate: line.vat_rate,
        line_ttc_cents: line.line_ttc_cents,
        eco_part_ttc_cents: line.eco_part_ttc_cents,
        sale_pack_id: line.sale_pack_id,
      })),
      packs: replyPacks.map((pack) => ({ id: pack.id, name: pack.name, quantity: pack.quantity, total_ttc_cents: pack.total_ttc_cents })),
      payments: body.payments.map((payment, position) => ({ method: payment.method, amount_cents: payment.amount_cents, ...(payment.payment_scheme ? { payment_scheme: payment.payment_scheme } : {}), ...spent.get(position) })),
      // What a closing counts and a verification recomputes, from the chain alone.
      payments_by_method: paymentsByMethod(body.payments),
      ...saleVatPayload(vat),
      ...sealedGiftCardsOf(giftCards, issuedGiftCards),
    },
  });
  db.prepare(`INSERT INTO sales (id, establishment_id, terminal_id, cash_session_id, receipt_number, day_sale_ordinal, idempotency_key, request_digest,
       operator_user_id, customer_id, note, note_is_public, total_ht_cents, total_vat_cents, total_ttc_cents, adjustments, by_rate, journal_entry_id, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id, establishmentId, terminalId, sessionId, receipt, dayOrdinal, body.idempotency_key, requestDigestOf(body), operatorUserId, customerId,
    body.note ?? null, body.note_is_public ? 1 : 0, priced.totalHtCents, priced.totalVatCents, priced.totalTtcCents,
    JSON.stringify(adjustments), JSON.stringify(byRate), entry.id, at,
  );


  const storedValueLines = storedValueLinesOf(giftCards);
  soldLines.forEach(({ body: line, rule, salePackId }, position) => {
    const pricedLine = priced.lines[position]!;
    db.prepare(`INSERT INTO sale_lines (id, sale_id, position, product_id, variant_id, product_name, variant_label, custom_label, quantity, unit_ttc_cents,
         vat_rate, line_ttc_cents, line_discount_cents, line_discount_input_percent, line_discount_input_cents, eco_part_ttc_cents,
         price_rule_version_id, price_rule_label, list_unit_ttc_cents, manual_price, sale_pack_id, stored_value) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(
      orderedId(), id, position, line.product_id, line.variant_id ?? null, line.product_name, line.variant_label ?? null, line.custom_label ?? null,
      line.quantity, line.unit_ttc_cents, line.vat_rate, pricedLine.netTtcCents, pricedLine.lineDiscountCents, line.line_discount?.percent ?? null,
      line.line_discount?.amount_cents ?? null, pricedLine.ecoPartTtcCents, rule?.versionId ?? null, rule?.label ?? null,
      line.price_rule?.list_unit_ttc_cents ?? null,
      line.manual_price ? 1 : 0,
      salePackId,
      storedValueLines.has(position) ? 1 : 0,
    );
    moveStock(writer, line, catalogue);
  });
  body.payments.forEach((payment, position) =>
    db.prepare('INSERT INTO sale_payments (id, sale_id, position, method, payment_scheme, amount_cents, received_cents, cheque_number) VALUES (?, ?, ?, ?, ?, ?, ?, ?)').run(
      orderedId(), id, position, payment.method, payment.payment_scheme ?? null, payment.amount_cents, payment.received_cents ?? null,
      (payment.method === 'check' && payment.cheque_number) || null,
    ),
  );
  recordSaleUnits(db, establishmentId, id, soldLines.map((line) => line.body));
  recordSaleMarkings(db, establishmentId, body);
  attachTerminalPayments(db, id, body.payments);
  packs.forEach((pack, position) => recordPack(db, id, position, replyPacks[position]!, pack));
  markRulesUsed(db, ruleVersions, at);
  recordSalePromo(db, promo, { saleId: id, receiptNumber: receipt, discountCents: priced.adjustments.find((adjustment) => adjustment.kind === 'promo_code')?.amountCents ?? 0, operatorUserId, at });
  const tradeIns = recordSaleTradeIns(writer, id, body);
  recordSaleVat(db, establishmentId, id, vat, now);
  recordSaleBooking(db, id, booking);

  return {
    id,
    receipt_number: receipt,
    created_at: at,
    total_ht_cents: priced.totalHtCents,
    total_vat_cents: priced.totalVatCents,
    total_ttc_cents: priced.totalTtcCents,
    adjustments,
    by_rate: byRate,
    lines: replyLines,
    packs: replyPacks,
    day_sale_ordinal: dayOrdinal,
    issued_gift_cards: issuedGiftCards,
    trade_ins: tradeIns,
  };
}

/** A pack as the reply gives it; its total is what its component lines come to once every reduction is spread. */
function packReplyOf(id: string, priced: PricedSalePack, lines: readonly { sale_pack_id: string | null; line_ttc_cents: number }[]) {
  const { pack } = priced;
  return {
    id,
    pack_product_id: pack.pack_product_id,
    name: priced.name,
    quantity: pack.quantity,
    pricing_mode: pack.pricing_mode,
    gross_ttc_cents: priced.grossTtcCents,
    total_ttc_cents: lines.filter((line) => line.sale_pack_id === id).reduce((sum, line) => sum + line.line_ttc_cents, 0),
  };
}

function recordPack(db: Db, saleId: string, position: number, reply: ReturnType<typeof packReplyOf>, { pack }: PricedSalePack): void {
  db.prepare(`INSERT INTO sale_packs (id, sale_id, position, pack_product_id, pack_name, quantity, pricing_mode, pack_price_cents, line_discount_input_percent,
       line_discount_input_cents, gross_ttc_cents, total_ttc_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    reply.id, saleId, position, pack.pack_product_id, reply.name, pack.quantity, pack.pricing_mode, pack.pack_price_cents ?? null,
    pack.line_discount?.percent ?? null, pack.line_discount?.amount_cents ?? null, reply.gross_ttc_cents, reply.total_ttc_cents,
  );
}

/** A sale takes its units off the shelf of articles whose stock is counted, as the check read them. */
function moveStock(writer: SaleWriter, line: Pick<SaleLineBody, 'product_id' | 'variant_id' | 'quantity'>, catalogue: TicketCatalogue): void {
  const counted = catalogue.sizeOf(line.product_id, line.variant_id) ?? catalogue.article.get(line.product_id)!;
  if (counted.stock_qty === null) return;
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
