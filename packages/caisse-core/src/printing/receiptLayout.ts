// The sale receipt as the till prints it: header, items with their letters, totals, payments,
// the VAT table, the scan-back code and the legal mentions.
import { formatLineDiscount, type DiscountInput } from '../money/format.ts';
import { roundHalfAwayFromZero } from '../money/rounding.ts';
import { vatLettersOf, vatSummaryOf, type VatBreakdownRow, type VatSummary } from '../vat/vatSummary.ts';
import type { VatScheme } from '../vat/vocabulary.ts';
import type { DocumentContext, LegalIdentity } from './documentContext.ts';
import { printAmount, printNumber, printPercent, printReduction } from './documentFormat.ts';
import { GIFT_CARD_LABELS, RECEIPT_LABELS } from './labels.ts';
import type { PaperGeometry } from './paper.ts';
import type { PrintRow } from './printRow.ts';
import { alignRight, normaliseDateForPrint, pad, pair, printLength, widest, wrap } from './printText.ts';
import { receiptScanNumber } from '../documents/documentNumbers.ts';
import { encodeReceiptScanCode } from './receiptScanCode.ts';
import { printedReceiptNumber, ReceiptRowBuilder } from './rowBuilder.ts';
import { appendShopHeader, legalMentionsOf } from './shopHeader.ts';
import { appendVatSummaryTable } from './vatSummaryTable.ts';

export interface ReceiptLine {
  readonly product_name: string;
  readonly variant_label?: string | null;
  readonly custom_label?: string | null;
  readonly quantity: number;
  readonly unit_ttc_cents: number;
  readonly vat_rate: number;
  readonly vat_scheme?: VatScheme | null;
  /** `new`, `used` or `refurbished`; absent reads as new. */
  readonly condition?: string | null;
  /** A gift card sold: money kept for later, outside VAT. */
  readonly stored_value?: boolean;
  /** The line's whole discount, with what the cashier typed. */
  readonly line_discount_cents?: number;
  readonly line_discount_input?: DiscountInput | null;
  /** The line's whole eco-part. */
  readonly eco_part_ttc_cents?: number;
  readonly unit_identifiers?: readonly string[];
  readonly pack_key?: string | null;
  readonly price_rule_label?: string | null;
  readonly list_unit_ttc_cents?: number | null;
  readonly reference_unit_ttc_cents?: number | null;
}

export interface ReceiptPack {
  readonly key: string;
  readonly name: string;
  readonly quantity: number;
}

export interface ReceiptAdjustment {
  /** `promo_code`, or a discount on the whole ticket. */
  readonly kind: string;
  /** The code's label, or the percentage or amount the cashier gave. */
  readonly label?: string | null;
  readonly amount_cents: number;
}

export interface ReceiptPayment {
  readonly label: string;
  readonly tendered_cents: number;
  readonly detail?: string | null;
}

export interface SaleReceiptRecord {
  readonly ctx: DocumentContext;
  readonly legal: LegalIdentity | null;
  readonly has_logo: boolean;
  readonly phone?: string | null;
  /** Date and time, already formatted. */
  readonly occurred_at_label: string;
  readonly receipt_number: string;
  /** The refund's receipt number, on the sale half of an exchange. */
  readonly exchange_refund_receipt_number?: string | null;
  /** Printed on duplicates. */
  readonly copy_mention?: { readonly head?: string | null; readonly tail?: string | null } | null;
  readonly lines: readonly ReceiptLine[];
  readonly packs: readonly ReceiptPack[];
  readonly vat_breakdown: readonly VatBreakdownRow[];
  readonly total_ht_cents: number;
  readonly total_vat_cents: number;
  readonly total_ttc_cents: number;
  /** The total before the ticket's discounts. */
  readonly gross_ttc_cents?: number | null;
  readonly adjustments: readonly ReceiptAdjustment[];
  readonly payments: readonly ReceiptPayment[];
  readonly change_cents: number;
  /** A booking's deposit collected with this sale. */
  readonly booking_collection?: { readonly paid_cents: number; readonly rest_cents: number } | null;
  readonly licence_number?: string | null;
}

type Item = { readonly line: ReceiptLine } | { readonly pack: ReceiptPack; readonly lines: readonly ReceiptLine[] };

/** Lines of a known pack gather under it, in the place of the pack's first line. */
function itemsOf(lines: readonly ReceiptLine[], packs: readonly ReceiptPack[]): Item[] {
  const packByKey = new Map(packs.map((pack) => [pack.key, pack]));
  const items: Item[] = [];
  const placed = new Set<string>();
  for (const line of lines) {
    const pack = line.pack_key ? packByKey.get(line.pack_key) : undefined;
    if (!pack) items.push({ line });
    else if (!placed.has(pack.key)) {
      placed.add(pack.key);
      items.push({ pack, lines: lines.filter((other) => other.pack_key === pack.key) });
    }
  }
  return items;
}

const lineAmount = (line: ReceiptLine): number => roundHalfAwayFromZero(line.unit_ttc_cents * line.quantity);
const sum = (values: readonly number[]): number => values.reduce((total, value) => total + value, 0);
const positive = (value: number | null | undefined): number => Math.max(0, value ?? 0);

/** Everything a line's rows depend on besides the line itself. */
class ItemPrinter {
  private readonly letters: ReadonlyMap<number, string>;
  private readonly lettered: boolean;
  readonly amountWidth: number;
  readonly nameWidth: number;

  constructor(
    private readonly builder: ReceiptRowBuilder,
    summary: VatSummary,
    items: readonly Item[],
    totalTtcCents: number,
  ) {
    const { ctx, columns } = builder;
    this.letters = vatLettersOf(summary);
    // Under an exempt treatment the lines are not taxed at their rates: no letter may point at a rate row.
    this.lettered = summary.exemptRows.length === 0;
    const amounts = items.map((item) => printAmount(ctx, 'line' in item ? lineAmount(item.line) : sum(item.lines.map(lineAmount))));
    this.amountWidth = widest([...amounts, printAmount(ctx, totalTtcCents)], 9);
    this.nameWidth = columns - this.amountWidth - 4;
  }

  private get ctx(): DocumentContext {
    return this.builder.ctx;
  }

  private letterOf(line: ReceiptLine): string {
    if (!this.lettered || line.stored_value || line.vat_scheme === 'margin') return ' ';
    return this.letters.get(line.vat_rate) ?? ' ';
  }

  private labelOf(line: ReceiptLine): string {
    if (line.stored_value) return GIFT_CARD_LABELS[this.ctx.locale].lineLabel;
    const custom = line.custom_label?.trim();
    if (custom) return custom;
    const variant = line.variant_label?.trim();
    return variant ? `${line.product_name} - ${variant}` : line.product_name;
  }

  private conditionOf(line: ReceiptLine): string | null {
    const condition = line.condition?.trim();
    if (!condition || condition === 'new') return null;
    return this.ctx.texts.conditions[condition as 'used' | 'refurbished'] ?? condition;
  }

  private wrapped(text: string, indent: number): void {
    for (const piece of wrap(text, this.builder.columns - indent)) this.builder.indented(piece, indent);
  }

  private discount(label: string, cents: number): void {
    this.builder.text(`  ${pair(label, printReduction(this.ctx, cents), this.builder.columns - 2)}`);
  }

  private ecoPartAndIdentifiers(ecoCents: number, identifiers: readonly string[], indent: number): void {
    const labels = RECEIPT_LABELS[this.ctx.locale];
    if (ecoCents > 0) this.builder.indented(`${labels.ecoPart} ${printAmount(this.ctx, ecoCents)}`, indent);
    if (identifiers.length > 0) this.wrapped(`${labels.identifiers} ${identifiers.join(' ')}`, indent);
  }

  /** How a rule moved the price: against the list price, and against the reference price. */
  private priceRuleDetails(line: ReceiptLine): string[] {
    const list = line.list_unit_ttc_cents;
    const charged = line.unit_ttc_cents;
    if (!line.price_rule_label?.trim() || list == null || list < charged) return [];
    const { texts } = this.ctx;
    const reductionText = (from: number): string | null => {
      // Basis points, truncated: a reduction below 0.01 % shows as an amount, or not at all.
      const basisPoints = Math.trunc(((from - charged) * 10000) / from);
      return basisPoints >= 1 ? printPercent(this.ctx, basisPoints / 100) : null;
    };
    const details: string[] = [];
    if (list > charged && list > 0) {
      const catalogue = line.reference_unit_ttc_cents === list ? '' : ` (${texts.cataloguePrice}${printAmount(this.ctx, list)})`;
      details.push(`${texts.discountedPrice} -${reductionText(list) ?? printAmount(this.ctx, list - charged)}${catalogue}`);
    }
    const reference = line.reference_unit_ttc_cents;
    if (reference != null && reference > charged && reference > 0) {
      const reduction = reductionText(reference);
      details.push(`${texts.referencePrice}${printAmount(this.ctx, reference)}${reduction ? ` (-${reduction})` : ''}`);
    }
    return details;
  }

  single(line: ReceiptLine): void {
    const { builder, ctx, nameWidth, amountWidth } = this;
    const [first = '', ...rest] = wrap(this.labelOf(line), nameWidth);
    builder.text(`${pad(first, nameWidth)} ${this.letterOf(line)}  ${alignRight(printAmount(ctx, lineAmount(line)), amountWidth)}`);
    for (const piece of rest) builder.text(`  ${pad(piece, builder.columns - 2)}`);
    const condition = this.conditionOf(line);
    if (condition) builder.indented(condition);
    for (const detail of this.priceRuleDetails(line)) this.wrapped(detail, 2);
    if (line.quantity !== 1) builder.indented(`${printNumber(ctx, line.quantity)} x ${printAmount(ctx, line.unit_ttc_cents)}`);
    const discount = positive(line.line_discount_cents);
    if (discount > 0) {
      const typed = line.line_discount_input ? ` ${formatLineDiscount(line.line_discount_input, discount, ctx.currency, ctx.localeTag)}` : '';
      this.discount(`${ctx.texts.discount}${typed}`, discount);
    }
    this.ecoPartAndIdentifiers(positive(line.eco_part_ttc_cents), line.unit_identifiers ?? [], 2);
  }

  pack(pack: ReceiptPack, lines: readonly ReceiptLine[]): void {
    const { builder, ctx, nameWidth, amountWidth } = this;
    const total = sum(lines.map(lineAmount));
    const [first = '', ...rest] = wrap(pack.name, nameWidth);
    builder.text(`${pad(first, nameWidth)}    ${alignRight(printAmount(ctx, total), amountWidth)}`);
    for (const piece of rest) builder.indented(piece);
    if (pack.quantity !== 1 && pack.quantity !== 0) {
      builder.indented(`${printNumber(ctx, pack.quantity)} x ${printAmount(ctx, roundHalfAwayFromZero(total / pack.quantity))}`);
    }
    for (const merged of this.merged(lines)) {
      const [head = '', ...tail] = wrap(`${printNumber(ctx, merged.quantity)} × ${merged.label}`, nameWidth - 2);
      builder.text(`  ${pad(head, nameWidth - 2)} ${this.letterOf(merged.line)}`);
      for (const piece of tail) builder.indented(piece, 4);
      const condition = this.conditionOf(merged.line);
      if (condition) builder.indented(condition, 4);
      this.ecoPartAndIdentifiers(merged.ecoCents, merged.identifiers, 4);
    }
    const discounts = sum(lines.map((line) => positive(line.line_discount_cents)));
    if (discounts > 0) this.discount(ctx.texts.discount, discounts);
  }

  /** A pack's lines of the same article, rate, scheme and condition print once. */
  private merged(lines: readonly ReceiptLine[]) {
    const groups = new Map<string, { line: ReceiptLine; label: string; quantity: number; ecoCents: number; identifiers: string[] }>();
    for (const line of lines) {
      const label = this.labelOf(line);
      const key = JSON.stringify([label, line.vat_rate, line.vat_scheme ?? 'normal', line.condition ?? 'new']);
      const group = groups.get(key) ?? { line, label, quantity: 0, ecoCents: 0, identifiers: [] };
      group.quantity += line.quantity;
      group.ecoCents += positive(line.eco_part_ttc_cents);
      group.identifiers.push(...(line.unit_identifiers ?? []));
      groups.set(key, group);
    }
    return [...groups.values()];
  }
}

function adjustmentLabel(ctx: DocumentContext, adjustment: ReceiptAdjustment): string {
  const head = adjustment.kind === 'promo_code' ? ctx.texts.promoCode : ctx.texts.discount;
  const label = adjustment.label?.trim();
  return label ? `${head} ${label}` : head;
}

export function receiptLayout(record: SaleReceiptRecord, paper: PaperGeometry): PrintRow[] {
  const { ctx, legal } = record;
  const labels = RECEIPT_LABELS[ctx.locale];
  const builder = new ReceiptRowBuilder(ctx, paper.columns);
  const amount = (cents: number): string => printAmount(ctx, cents);
  builder.trainingBand();

  const storedValueCents = sum(record.lines.filter((line) => line.stored_value).map(lineAmount));
  const summary = vatSummaryOf({
    rows: record.vat_breakdown,
    totalHtCents: record.total_ht_cents,
    totalVatCents: record.total_vat_cents,
    storedValueCents,
  });
  const mentions = legalMentionsOf(ctx, legal, {
    hasMarginLine: summary.hasMargin || record.lines.some((line) => line.vat_scheme === 'margin'),
    treatment: summary.exemptRows[0]?.treatment ?? null,
  });
  if (summary.storedValueCents > 0) mentions.push(GIFT_CARD_LABELS[ctx.locale].vatMention);

  appendShopHeader(builder, legal, record.has_logo, record.phone);
  builder.thinRule();
  builder.pair(labels.date, normaliseDateForPrint(record.occurred_at_label));
  builder.pair(labels.receiptNumber, printedReceiptNumber(ctx, record.receipt_number));
  const seller = legal?.operator_first_name?.trim();
  if (seller) builder.pair(labels.seller, seller);
  const refund = record.exchange_refund_receipt_number?.trim();
  if (refund) builder.pair(labels.exchangeReturn, printedReceiptNumber(ctx, refund));
  builder.thinRule();

  const copy = record.copy_mention;
  if (copy) {
    if (copy.head?.trim()) builder.centred(copy.head.trim(), 'bold');
    if (copy.tail?.trim()) builder.centredWrapped(copy.tail.trim());
    builder.thinRule();
  }

  const items = itemsOf(record.lines, record.packs);
  const printer = new ItemPrinter(builder, summary, items, record.total_ttc_cents);
  for (const item of items) {
    if ('line' in item) printer.single(item.line);
    else printer.pack(item.pack, item.lines);
  }
  builder.trainingBand();
  builder.thinRule();

  builder.pair(labels.articleCount, printNumber(ctx, sum(record.lines.map((line) => line.quantity))));
  if (record.gross_ttc_cents != null && record.gross_ttc_cents !== record.total_ttc_cents) {
    builder.pair(labels.totalBeforeDiscount, amount(record.gross_ttc_cents));
    const lineDiscounts = sum(record.lines.map((line) => positive(line.line_discount_cents)));
    if (lineDiscounts > 0) builder.pair(labels.lineDiscounts, printReduction(ctx, lineDiscounts));
    for (const adjustment of record.adjustments) {
      builder.pair(adjustmentLabel(ctx, adjustment), printReduction(ctx, Math.abs(adjustment.amount_cents)));
    }
  }

  builder.thickRule();
  builder.pair(labels.total, amount(record.total_ttc_cents), 'double');
  builder.thickRule();

  for (const payment of record.payments) {
    builder.pair(payment.label, amount(payment.tendered_cents));
    if (payment.detail?.trim()) builder.indented(payment.detail.trim());
  }
  if (record.change_cents > 0) builder.pair(labels.change, amount(record.change_cents));

  const booking = record.booking_collection;
  if (booking) {
    const paid = amount(booking.paid_cents);
    const rest = amount(booking.rest_cents);
    const line = `${labels.bookingPaid} ${paid} · ${labels.bookingRest} ${rest}`;
    if (printLength(line) <= paper.columns) builder.centred(line);
    else builder.pair(labels.bookingPaid, paid).pair(labels.bookingRest, rest);
  }

  appendVatSummaryTable(builder, summary, record.total_ttc_cents);

  const code = record.licence_number ? encodeReceiptScanCode(record.licence_number, receiptScanNumber(record.receipt_number)) : null;
  if (code) builder.blank().barcode(code, printedReceiptNumber(ctx, record.receipt_number));

  if (mentions.length > 0) {
    builder.thinRule();
    for (const mention of mentions) builder.centredWrapped(mention);
  }
  builder.trainingBand();
  return builder.rows;
}
