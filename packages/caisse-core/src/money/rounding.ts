// The one rounding rule of the till: halves go away from zero, and minus zero never escapes.
// Every rounding of money goes through `roundHalfAwayFromZero` (for a real number) or
// `divideRounded` (for an exact quotient of integers), so receipts and the service agree.

/** Rounds to the nearest integer, halves away from zero; never returns −0. */
export function roundHalfAwayFromZero(value: number): number {
  const rounded = Math.sign(value) * Math.round(Math.abs(value));
  return rounded === 0 ? 0 : rounded;
}

/** numerator ÷ denominator rounded half away from zero, computed exactly (denominator > 0). */
export function divideRounded(numerator: number | bigint, denominator: number | bigint): number {
  if (typeof numerator === 'number' && typeof denominator === 'number' && Number.isSafeInteger(numerator)) {
    const remainder = numerator % denominator;
    let quotient = (numerator - remainder) / denominator;
    if (2 * Math.abs(remainder) >= denominator) quotient += Math.sign(numerator);
    return quotient === 0 ? 0 : quotient;
  }
  const n = BigInt(numerator);
  const d = BigInt(denominator);
  const remainder = n % d;
  let quotient = (n - remainder) / d;
  const twiceRemainder = 2n * (remainder < 0n ? -remainder : remainder);
  if (twiceRemainder >= d) quotient += n < 0n ? -1n : 1n;
  return Number(quotient);
}

/** a × b ÷ c rounded half away from zero, exact for integers (c > 0). */
export function multiplyDivideRounded(a: number, b: number, c: number): number {
  const product = a * b;
  return Number.isSafeInteger(product) ? divideRounded(product, c) : divideRounded(BigInt(a) * BigInt(b), BigInt(c));
}

/** floor(a × b ÷ c) and its remainder, exact for non-negative integers (c > 0). */
export function multiplyDivideFloor(a: number, b: number, c: number): { quotient: number; remainder: number } {
  const product = a * b;
  if (Number.isSafeInteger(product)) {
    const remainder = product % c;
    return { quotient: (product - remainder) / c, remainder };
  }
  const big = BigInt(a) * BigInt(b);
  const divisor = BigInt(c);
  return { quotient: Number(big / divisor), remainder: Number(big % divisor) };
}

/** An exact decimal view of a number as written (10.004 is 10004 / 1000, not its binary value). */
export interface Decimal {
  readonly units: bigint;
  readonly scale: bigint;
}

export function decimalOf(value: number): Decimal {
  if (!Number.isFinite(value)) throw new RangeError(`decimalOf: ${value} is not a finite number`);
  const [mantissa = '0', exponentText] = String(value).split('e');
  const exponent = exponentText === undefined ? 0 : Number(exponentText);
  const [whole = '0', fraction = ''] = mantissa.split('.');
  const digits = BigInt(whole + fraction);
  const places = fraction.length - exponent;
  return places >= 0
    ? { units: digits, scale: 10n ** BigInt(places) }
    : { units: digits * 10n ** BigInt(-places), scale: 1n };
}

export interface Fraction {
  readonly numerator: number;
  readonly denominator: number;
}

// Rates and percents repeat on every line: their fractions are read once.
const fractionCache = new Map<number, Fraction>();

/** A number as written, as a fraction of two safe integers (5.5 is 55 / 10). */
export function fractionOf(value: number): Fraction {
  const cached = fractionCache.get(value);
  if (cached) return cached;
  const { units, scale } = decimalOf(value);
  const fraction = { numerator: Number(units), denominator: Number(scale) };
  if (!Number.isSafeInteger(fraction.numerator) || !Number.isSafeInteger(fraction.denominator)) {
    throw new RangeError(`fractionOf: ${value} has too many digits`);
  }
  if (fractionCache.size > 4096) fractionCache.clear();
  fractionCache.set(value, fraction);
  return fraction;
}

/**
 * amount × percent ÷ 100 rounded once to a multiple of `step`, with the percent taken as written
 * (10.004 %, not its binary value).
 */
export function percentOf(amount: number, percent: number, step = 1): number {
  const { units, scale } = decimalOf(percent);
  return divideRounded(BigInt(amount) * units, 100n * scale * BigInt(step)) * step;
}

/** A number rounded to a few decimals as written (2.005 gives 2.01), for display. */
export function roundToDecimals(value: number, decimals: number): number {
  const { units, scale } = decimalOf(value);
  const factor = 10 ** decimals;
  return divideRounded(units * BigInt(factor), scale) / factor;
}
