import { formatPercent } from '@tarvo/caisse-core';

/** How a figure moved against its comparison, to 0.1 %. */
export interface Variation {
  pct: number;
  rising: boolean;
}

const MINUS = '\u2212';

/** None when the comparison is 0 or the change rounds to 0.0 %. */
export function variation(value: number, comparison: number): Variation | null {
  if (comparison === 0) return null;
  const pct = Math.round(((value - comparison) / Math.abs(comparison)) * 1000) / 10;
  return pct === 0 ? null : { pct, rising: pct > 0 };
}

/** "+ 12,5 %" or "− 3,1 %": the sign, a space and the absolute percentage. */
export const variationText = (change: Variation, locale: string): string => `${change.rising ? '+' : MINUS} ${formatPercent(Math.abs(change.pct), locale)}`;

/** The difference of two rates in points, to 0.1; none when it rounds to 0. */
export function pointDifference(rate: number, comparison: number): number | null {
  const points = Math.round((rate - comparison) * 10) / 10;
  return points === 0 ? null : points;
}

/** The sign and the magnitude of a difference in points, for a text that names the unit. */
export const signedPoints = (points: number): { sign: string; magnitude: number } => ({ sign: points > 0 ? '+' : MINUS, magnitude: Math.abs(points) });

/** The average ticket in minor units; 0 without tickets. */
export const averageBasket = (amountCents: number, tickets: number): number => (tickets === 0 ? 0 : Math.round(amountCents / tickets));

/** A part of a total in percent to 0.1; 0 when the total is 0. */
export const share = (amount: number, total: number): number => (total === 0 ? 0 : Math.round((amount / total) * 1000) / 10);
