export const SIGNATURE_ACTIVE_INTERVAL_MS = 5000;

/** Lets a "the customer is signing" signal through at most once per interval. */
export function createActivityThrottle(now: () => number = Date.now, interval = SIGNATURE_ACTIVE_INTERVAL_MS) {
  let last = -Infinity;
  return (): boolean => {
    const at = now();
    if (at - last < interval) return false;
    last = at;
    return true;
  };
}
