import type { CurrencyCode } from '../money/currencies.ts';
import { refundLineShare } from '../pricing/shares.ts';

/** A sale line as the refundable-lines answer gives it. */
export interface RefundableLine {
  readonly sale_line_id: string;
  readonly sale_pack_id: string | null;
  /** Sold. */
  readonly quantity: number;
  readonly refunded_quantity: number;
  readonly refundable_quantity: number;
  readonly line_ttc_cents: number;
  readonly refundable_ttc_cents: number;
}

export interface RefundablePack {
  readonly sale_pack_id: string;
  /** Packs sold. */
  readonly quantity: number;
  readonly refundable_quantity: number;
}

const linesOf = (pack: RefundablePack, lines: readonly RefundableLine[]) => lines.filter((line) => line.sale_pack_id === pack.sale_pack_id);

function requireSold(pack: RefundablePack, line: RefundableLine): void {
  if (!Number.isSafeInteger(pack.quantity) || pack.quantity <= 0 || !Number.isSafeInteger(line.quantity) || line.quantity <= 0) {
    throw new RangeError(`refund: pack ${pack.sale_pack_id} of ${pack.quantity} has line ${line.sale_line_id} of ${line.quantity} sold`);
  }
}

/** At most as many packs as are left, and as each of its lines still has units for whole packs. */
export function packRefundMaximum(pack: RefundablePack, lines: readonly RefundableLine[]): number {
  return linesOf(pack, lines).reduce((most, line) => {
    requireSold(pack, line);
    return Math.min(most, Math.floor((line.refundable_quantity * pack.quantity) / line.quantity));
  }, pack.refundable_quantity);
}

/** The TTC given back for `quantity` units of a line: exactly what is left when all that is left goes. */
export function refundLineAmount(line: RefundableLine, quantity: number, currency: CurrencyCode): number {
  if (!Number.isSafeInteger(quantity) || quantity < 0 || quantity > line.refundable_quantity) {
    throw new RangeError(`refundLineAmount: ${quantity} of line ${line.sale_line_id} with ${line.refundable_quantity} refundable`);
  }
  if (quantity === 0) return 0;
  if (quantity === line.refundable_quantity) return line.refundable_ttc_cents;
  return refundLineShare(line.line_ttc_cents, line.quantity, line.refunded_quantity, quantity, currency);
}

/** The TTC given back for `quantity` packs: each of its lines for its units in that many packs. */
export function refundPackAmount(pack: RefundablePack, lines: readonly RefundableLine[], quantity: number, currency: CurrencyCode): number {
  return linesOf(pack, lines).reduce((total, line) => {
    requireSold(pack, line);
    const units = (line.quantity * quantity) / pack.quantity;
    if (!Number.isSafeInteger(units)) throw new RangeError(`refundPackAmount: ${quantity} of pack ${pack.sale_pack_id} is not a whole number of line ${line.sale_line_id}`);
    return total + refundLineAmount(line, units, currency);
  }, 0);
}
