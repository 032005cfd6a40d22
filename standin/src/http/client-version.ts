import { ApiError } from './errors.ts';

function parts(version: string): number[] | null {
  const match = /^(\d+)\.(\d+)\.(\d+)/.exec(version.trim());
  return match ? match.slice(1).map(Number) : null;
}

/**
 * Refuses a till older than the configured minimum. A version that is not a release number
 * (a browser build says `web`) or an absent header is let through: only known-old tills are refused.
 */
export function checkClientVersion(sent: string | undefined, minimum: string): void {
  if (!minimum || !sent) return;
  const have = parts(sent);
  const need = parts(minimum);
  if (!have || !need) return;
  for (let index = 0; index < 3; index += 1) {
    if (have[index]! > need[index]!) return;
    if (have[index]! < need[index]!) throw new ApiError(426, 'TILL_VERSION_UNSUPPORTED', `minimum ${minimum}`);
  }
}
