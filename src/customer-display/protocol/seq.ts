/**
 * The next snapshot number: one above the previous, or the clock in milliseconds when that is
 * larger, so a restarted till normally starts above its earlier runs and a clock stepping back
 * never makes the numbers fall.
 */
export function nextSeq(previous: number, clockMs: number): number {
  return Math.max(previous + 1, clockMs);
}
