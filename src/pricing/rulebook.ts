// When the till reads the shop's active rulebook again: every 15 minutes, and once more right
// after the book changes by itself (a date window opening), on the service's clock.

import type { PriceRulebook } from '@tarvo/caisse-core';
import { pathPart } from '../catalogue/products.api.ts';
import { callService } from '../services/remote-call.ts';

export const RULEBOOK_REFRESH_EVERY_MS = 900_000;
/** After the change instant, so the service has passed it too. */
export const CHANGE_MARGIN_MS = 1_000;
export const MIN_CHANGE_DELAY_MS = 1_000;
export const MAX_CHANGE_DELAY_MS = 86_400_000;

export interface LoadedRulebook {
  readonly rulebook: PriceRulebook;
  /** The local clock when the answer arrived, to set the service's clock against. */
  readonly receivedAtMs: number;
}

export async function fetchActiveRulebook(establishmentId: string): Promise<LoadedRulebook> {
  const rulebook = await callService<PriceRulebook>(`/establishments/${pathPart(establishmentId)}/price-rules/active`);
  return { rulebook, receivedAtMs: Date.now() };
}

/**
 * How long until `next_change_at` on the service's clock (the local clock corrected by the gap
 * seen at reception), plus the margin, kept between one second and a day; null without a change.
 */
export function changeRefreshDelay(loaded: LoadedRulebook, nowMs: number): number | null {
  const { next_change_at: changeAt, server_time: serverTime } = loaded.rulebook;
  if (changeAt === null) return null;
  const change = Date.parse(changeAt);
  const serverAtReception = Date.parse(serverTime);
  if (Number.isNaN(change) || Number.isNaN(serverAtReception)) return null;
  const serverNow = nowMs + (serverAtReception - loaded.receivedAtMs);
  return Math.min(MAX_CHANGE_DELAY_MS, Math.max(MIN_CHANGE_DELAY_MS, change - serverNow + CHANGE_MARGIN_MS));
}

/** The delay before the next read: the regular period from the last answer, or the change if sooner. */
export function nextRefreshDelay(loaded: LoadedRulebook | null, settledAtMs: number, nowMs: number): number {
  const periodic = Math.max(0, settledAtMs + RULEBOOK_REFRESH_EVERY_MS - nowMs);
  const change = loaded ? changeRefreshDelay(loaded, nowMs) : null;
  return change === null ? periodic : Math.min(periodic, change);
}
