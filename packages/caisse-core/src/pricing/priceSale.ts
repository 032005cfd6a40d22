import { CURRENCIES, roundToMinorStep, scaleToMinorStep, type CurrencyCode } from '../money/currencies.ts';
import { compareRateKeys, rateKey, type RateKey } from '../vat/rateKey.ts';
import { exemptBase, splitLine } from '../vat/split.ts';
import { isExemptTreatment, type VatScheme, type VatTreatment } from '../vat/vocabulary.ts';
import { allocateLargestRemainder } from './allocate.ts';
import { applyReduction, clamp, type PercentOrAmount } from './reduction.ts';

export type LineDiscount = PercentOrAmount | { readonly resolved: { readonly amountCents: number } };

export interface PricingLine {
  /** Catalogue price of the whole line, before any reduction. */
  readonly grossTtcCents: number;
  readonly vatRate: number;
  readonly vatScheme?: VatScheme;
  readonly marginCostCents?: number;
  readonly ecoPartTtcCents?: number;
  readonly quantity?: number;
  /** False for lines that take no reduction (gift cards). */
  readonly discountable?: boolean;
  /** The gross is already a tax-exclusive base (deposits, balances of documents priced earlier). */
  readonly exemptBaseGiven?: boolean;
  readonly lineDiscount?: LineDiscount | null;
}

export type ReductionKind = 'promo_code' | 'manual_discount';

export const REDUCTION_APPLY_ORDER: Readonly<Record<ReductionKind, number>> = { promo_code: 1, manual_discount: 2 };

export interface Reduction extends PercentOrAmount {
  readonly kind: ReductionKind;
  /** An amount already decided elsewhere (a deposit's), with the base it was taken on. */
  readonly resolved?: { readonly amountCents: number; readonly baseTtcCents: number } | null;
  readonly label?: string | null;
}

export interface Adjustment {
  readonly kind: ReductionKind;
  readonly applyOrder: number;
  readonly percent: number | null;
  readonly inputCents: number | null;
  readonly baseTtcCents: number;
  readonly amountCents: number;
  readonly label: string | null;
}

export interface PricedLine {
  readonly grossTtcCents: number;
  readonly catalogueGrossTtcCents: number;
  readonly vatRate: number;
  readonly vatScheme: VatScheme;
  readonly ecoPartTtcCents: number;
  readonly catalogueEcoPartTtcCents: number;
  readonly lineDiscountCents: number;
  readonly discountShareCents: number;
  readonly netTtcCents: number;
  readonly netHtCents: number;
  readonly netVatCents: number;
}

export interface RateBucket {
  readonly vatRate: number;
  readonly vatScheme: VatScheme;
  readonly vatTreatment: VatTreatment;
  netTtcCents: number;
  netHtCents: number;
  netVatCents: number;
}

export interface PricedSale {
  readonly vatTreatment: VatTreatment;
  readonly grossTtcCents: number;
  readonly totalLineDiscountCents: number;
  readonly totalDiscountCents: number;
  readonly totalTtcCents: number;
  readonly totalHtCents: number;
  readonly totalVatCents: number;
  readonly totalEcoPartTtcCents: number;
  readonly adjustments: readonly Adjustment[];
  readonly lines: readonly PricedLine[];
  readonly byRate: readonly RateBucket[];
}

interface PreparedLine {
  readonly line: PricingLine;
  readonly scheme: VatScheme;
  readonly catalogueGross: number;
  readonly catalogueEco: number;
  readonly gross: number;
  readonly eco: number;
  readonly converted: boolean;
  readonly lineDiscount: number;
}

// The eco part lies between 0 and the gross, on the gross's side of zero.
const clampEcoPart = (eco: number, gross: number): number => (gross >= 0 ? clamp(eco, 0, gross) : clamp(eco, gross, 0));

function lineDiscountOf(line: PricingLine, base: number, catalogueGross: number, gross: number, converted: boolean, currency: CurrencyCode): number {
  const discount = line.lineDiscount;
  if (!discount || base <= 0) return 0;
  if ('resolved' in discount) {
    // A discount decided on the catalogue price shrinks with the price converted to its exempt base.
    const amount = converted && catalogueGross !== 0
      ? scaleToMinorStep(discount.resolved.amountCents, gross, catalogueGross, currency)
      : discount.resolved.amountCents;
    return clamp(amount, 0, base);
  }
  return applyReduction(discount, base, currency);
}

function prepareLine(line: PricingLine, currency: CurrencyCode, treatment: VatTreatment): PreparedLine {
  const scheme = line.vatScheme ?? 'normal';
  const catalogueGross = roundToMinorStep(line.grossTtcCents, currency);
  const catalogueEco = roundToMinorStep(line.ecoPartTtcCents ?? 0, currency);
  const converted = isExemptTreatment(treatment) && scheme === 'normal' && !line.exemptBaseGiven;
  const quantity = line.quantity ?? 1;
  const gross = converted ? exemptBase(catalogueGross, quantity, line.vatRate, currency) : catalogueGross;
  const eco = clampEcoPart(converted ? exemptBase(catalogueEco, quantity, line.vatRate, currency) : catalogueEco, gross);
  const base = line.discountable === false ? 0 : Math.max(0, gross - eco);
  const lineDiscount = lineDiscountOf(line, base, catalogueGross, gross, converted, currency);
  return { line, scheme, catalogueGross, catalogueEco, gross, eco, converted, lineDiscount };
}

function applyTicketReductions(reductions: readonly Reduction[], remainingBase: number, currency: CurrencyCode): Adjustment[] {
  const ordered = [...reductions].sort((a, b) => REDUCTION_APPLY_ORDER[a.kind] - REDUCTION_APPLY_ORDER[b.kind]);
  let remaining = remainingBase;
  return ordered.map((reduction) => {
    const base = Math.max(0, remaining);
    const amountCents = reduction.resolved
      ? clamp(reduction.resolved.amountCents, 0, base)
      : applyReduction(reduction, base, currency);
    remaining -= amountCents;
    return {
      kind: reduction.kind,
      applyOrder: REDUCTION_APPLY_ORDER[reduction.kind],
      percent: reduction.percent ?? null,
      inputCents: reduction.amountCents === undefined || reduction.amountCents === null ? null : roundToMinorStep(reduction.amountCents, currency),
      baseTtcCents: reduction.resolved ? reduction.resolved.baseTtcCents : base,
      amountCents,
      label: reduction.label ?? null,
    };
  });
}

function checkRepresentable(sale: PricedSale, currency: CurrencyCode): void {
  const step = CURRENCIES[currency].minorStep;
  if (step === 1) return;
  const offending: string[] = [];
  const check = (name: string, value: number): void => {
    if (value % step !== 0) offending.push(`${name}=${value}`);
  };
  check('grossTtcCents', sale.grossTtcCents);
  check('totalDiscountCents', sale.totalDiscountCents);
  check('totalLineDiscountCents', sale.totalLineDiscountCents);
  check('totalTtcCents', sale.totalTtcCents);
  sale.lines.forEach((line, index) => {
    check(`lines[${index}].netTtcCents`, line.netTtcCents);
    check(`lines[${index}].discountShareCents`, line.discountShareCents);
    check(`lines[${index}].lineDiscountCents`, line.lineDiscountCents);
  });
  sale.adjustments.forEach((adjustment, index) => check(`adjustments[${index}].amountCents`, adjustment.amountCents));
  if (offending.length > 0) {
    throw new Error(`priceSale: amounts not representable in ${currency} (step ${step}): ${offending.join(', ')}`);
  }
}

/** Prices a ticket: line discounts, then the promo code and the manual discount on what remains. */
export function priceSale(
  lines: readonly PricingLine[],
  reductions: readonly Reduction[],
  currency: CurrencyCode,
  treatment: VatTreatment = 'standard',
): PricedSale {
  const prepared = lines.map((line) => prepareLine(line, currency, treatment));

  let grossTtcCents = 0;
  let totalEcoPartTtcCents = 0;
  let totalLineDiscountCents = 0;
  let remainingBase = 0;
  const weights = prepared.map((p) => {
    grossTtcCents += p.gross;
    totalEcoPartTtcCents += p.eco;
    totalLineDiscountCents += p.lineDiscount;
    if (p.line.discountable === false) return 0;
    remainingBase += p.gross - p.eco - p.lineDiscount;
    return Math.max(0, p.gross - p.lineDiscount - p.eco);
  });

  const adjustments = applyTicketReductions(reductions, remainingBase, currency);
  const totalDiscountCents = adjustments.reduce((sum, adjustment) => sum + adjustment.amountCents, 0);
  const shares = allocateLargestRemainder(totalDiscountCents, weights, CURRENCIES[currency].minorStep);

  const buckets = new Map<RateKey, RateBucket>();
  let totalTtcCents = 0;
  let totalHtCents = 0;
  let totalVatCents = 0;
  const pricedLines = prepared.map((p, index): PricedLine => {
    const share = shares[index]!;
    const net = p.gross - p.lineDiscount - share;
    const marginCost = p.line.marginCostCents === undefined ? undefined : p.line.marginCostCents * (p.line.quantity ?? 1);
    const split = splitLine(net, p.line.vatRate, p.scheme, marginCost, currency, treatment);
    totalTtcCents += net;
    totalHtCents += split.htCents;
    totalVatCents += split.vatCents;
    const keyParts = { vatRate: p.line.vatRate, vatScheme: p.scheme, vatTreatment: treatment };
    const key = rateKey(keyParts);
    let bucket = buckets.get(key);
    if (!bucket) {
      bucket = { ...keyParts, netTtcCents: 0, netHtCents: 0, netVatCents: 0 };
      buckets.set(key, bucket);
    }
    bucket.netTtcCents += net;
    bucket.netHtCents += split.htCents;
    bucket.netVatCents += split.vatCents;
    return {
      grossTtcCents: p.gross,
      catalogueGrossTtcCents: p.catalogueGross,
      vatRate: p.line.vatRate,
      vatScheme: p.scheme,
      ecoPartTtcCents: p.eco,
      catalogueEcoPartTtcCents: p.catalogueEco,
      lineDiscountCents: p.lineDiscount,
      discountShareCents: share,
      // The net as computed: the split rounds, so an unrepresentable net still reaches the check below.
      netTtcCents: net,
      netHtCents: split.htCents,
      netVatCents: split.vatCents,
    };
  });

  const sale: PricedSale = {
    vatTreatment: treatment,
    grossTtcCents,
    totalLineDiscountCents,
    totalDiscountCents,
    totalTtcCents,
    totalHtCents,
    totalVatCents,
    totalEcoPartTtcCents,
    adjustments,
    lines: pricedLines,
    byRate: [...buckets.values()].sort((a, b) => compareRateKeys(a, b)),
  };
  checkRepresentable(sale, currency);
  return sale;
}
