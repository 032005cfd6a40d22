// The lines and packs a refund takes back, checked against what the sale still has, and what each
// comes to: a line's units are shared out as the core shares them, so refunds in several goes add
// up to the line exactly; a refund's VAT is its share of the sale's sealed rates.

import { multiplyDivideRounded, refundLineShare, type CurrencyCode, type JournalRefundRequest } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';
import { unitsPerPack, type Refunded, type SoldLine, type SoldPack } from './refund-state.ts';

export interface RefundedLine {
  line: SoldLine;
  quantity: number;
  amountCents: number;
  /** The eco-part those units carried, shared out as the line is. */
  ecoPartCents: number;
}

export interface RefundSelection {
  lines: RefundedLine[];
  packs: { pack: SoldPack; quantity: number; amountCents: number }[];
  totalCents: number;
}

/** The units each line gives back, the ones named directly first, then the packs'. */
export function selectionOf(
  request: Pick<JournalRefundRequest, 'lines' | 'packs'>,
  sold: { lines: readonly SoldLine[]; packs: readonly SoldPack[] },
  refunded: Refunded,
  currency: CurrencyCode,
  /** Answers a selection beyond what is left: a plain refusal, or one that says a refund just took it. */
  exceeded: () => ApiError,
): RefundSelection {
  const lineById = new Map(sold.lines.map((line) => [line.id, line]));
  const packById = new Map(sold.packs.map((pack) => [pack.id, pack]));
  const direct = new Map<string, number>();
  for (const asked of request.lines) {
    if (!lineById.has(asked.sale_line_id)) throw new ApiError(422, 'INVALID_REFUND_LINE', asked.sale_line_id);
    direct.set(asked.sale_line_id, asked.quantity);
  }
  const packUnits = new Map<string, { pack: SoldPack; units: Map<string, number>; quantity: number }>();
  for (const asked of request.packs) {
    const pack = packById.get(asked.sale_pack_id);
    if (!pack) throw new ApiError(422, 'INVALID_REFUND_LINE', asked.sale_pack_id);
    if (asked.quantity > pack.quantity - (refunded.packs.get(pack.id) ?? 0)) throw exceeded();
    const units = new Map(sold.lines.filter((line) => line.sale_pack_id === pack.id).map((line) => [line.id, unitsPerPack(line, pack) * asked.quantity]));
    packUnits.set(pack.id, { pack, units, quantity: asked.quantity });
  }
  const lines: RefundedLine[] = [];
  const packShares = new Map<string, number>();
  for (const line of sold.lines) {
    const own = direct.get(line.id) ?? 0;
    const viaPack = line.sale_pack_id ? (packUnits.get(line.sale_pack_id)?.units.get(line.id) ?? 0) : 0;
    const quantity = own + viaPack;
    if (quantity === 0) continue;
    const before = refunded.lines.get(line.id) ?? 0;
    if (before + quantity > line.quantity) throw exceeded();
    const amountCents = refundLineShare(line.line_ttc_cents, line.quantity, before, quantity, currency);
    if (viaPack > 0) {
      const packPart = amountCents - (own > 0 ? refundLineShare(line.line_ttc_cents, line.quantity, before, own, currency) : 0);
      packShares.set(line.sale_pack_id!, (packShares.get(line.sale_pack_id!) ?? 0) + packPart);
    }
    const ecoPartCents = line.eco_part_ttc_cents > 0 ? refundLineShare(line.eco_part_ttc_cents, line.quantity, before, quantity, currency) : 0;
    lines.push({ line, quantity, amountCents, ecoPartCents });
  }
  return {
    lines,
    packs: [...packUnits.values()].map(({ pack, quantity }) => ({ pack, quantity, amountCents: packShares.get(pack.id) ?? 0 })),
    totalCents: lines.reduce((sum, line) => sum + line.amountCents, 0),
  };
}

export interface RateBucket {
  vat_rate: number;
  vat_scheme?: 'margin';
  ht_cents: number;
  vat_cents: number;
  ttc_cents: number;
}

/**
 * The refund's rates, signed as money going out: each rate's refunded TTC is spread over the
 * sale's sealed buckets of that rate (a margin-scheme bucket apart), and each takes its bucket's
 * share of VAT.
 */
export function refundRatesOf(lines: readonly RefundedLine[], saleRates: readonly RateBucket[]): RateBucket[] {
  const byRate = new Map<number, number>();
  for (const { line, amountCents } of lines) byRate.set(line.vat_rate, (byRate.get(line.vat_rate) ?? 0) + amountCents);
  const rates: RateBucket[] = [];
  for (const [rate, ttc] of byRate) {
    const buckets = saleRates.filter((bucket) => bucket.vat_rate === rate && bucket.ttc_cents > 0);
    const bucketTotal = buckets.reduce((sum, bucket) => sum + bucket.ttc_cents, 0);
    let left = ttc;
    buckets.forEach((bucket, index) => {
      const share = index === buckets.length - 1 ? left : multiplyDivideRounded(ttc, bucket.ttc_cents, bucketTotal);
      left -= share;
      const vat = multiplyDivideRounded(share, bucket.vat_cents, bucket.ttc_cents);
      rates.push({ vat_rate: rate, ...(bucket.vat_scheme === 'margin' ? { vat_scheme: 'margin' as const } : {}), ht_cents: -(share - vat), vat_cents: -vat, ttc_cents: -share });
    });
    if (buckets.length === 0 && ttc !== 0) rates.push({ vat_rate: rate, ht_cents: -ttc, vat_cents: 0, ttc_cents: -ttc });
  }
  return rates;
}
