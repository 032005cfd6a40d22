import { multiplyDivideFloor } from '../money/rounding.ts';

/**
 * Splits an amount over weights in whole steps by largest remainder, so the shares always add up
 * to the steps handed out. Left-over steps go to the larger remainder, then the larger weight,
 * then the lower index. Weights are non-negative integers.
 */
export function allocateLargestRemainder(amount: number, weights: readonly number[], step: number): number[] {
  const shares = new Array<number>(weights.length).fill(0);
  let totalWeight = 0;
  for (const weight of weights) {
    if (!Number.isSafeInteger(weight) || weight < 0) throw new RangeError(`allocateLargestRemainder: weight ${weight} is not a non-negative integer`);
    totalWeight += weight;
  }
  if (amount <= 0 || totalWeight <= 0) return shares;
  const steps = Math.floor(amount / step);
  const remainders = new Array<number>(weights.length);
  let handedOut = 0;
  weights.forEach((weight, index) => {
    // Remainders share the denominator totalWeight, so comparing numerators is exact.
    const { quotient, remainder } = multiplyDivideFloor(steps, weight, totalWeight);
    shares[index] = quotient;
    remainders[index] = remainder;
    handedOut += quotient;
  });
  let leftOver = steps - handedOut;
  if (leftOver > 0) {
    const order = weights
      .map((_, index) => index)
      .sort((a, b) => remainders[b]! - remainders[a]! || weights[b]! - weights[a]! || a - b);
    for (let turn = 0; leftOver > 0; turn++, leftOver--) shares[order[turn % order.length]!]! += 1;
  }
  return shares.map((count) => count * step);
}
