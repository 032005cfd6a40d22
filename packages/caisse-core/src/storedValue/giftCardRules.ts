// When a gift card ends, and the amounts a till offers and accepts for one, per currency.
import type { CurrencyCode } from '../money/currencies.ts';

/** The largest background image a shop's gift-card design takes. */
export const GIFT_CARD_BACKGROUND_MAX_BYTES = 2 * 1024 * 1024;

/** The longest a gift card may run, counted from its issue. */
export const GIFT_CARD_MAX_VALIDITY_MONTHS = 60;

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

function parseDay(day: string): { year: number; month: number; date: number } {
  const match = DAY.exec(day);
  if (!match) throw new RangeError(`day ${day}`);
  const [year, month, date] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const check = new Date(Date.UTC(year, month - 1, date));
  if (check.getUTCFullYear() !== year || check.getUTCMonth() !== month - 1 || check.getUTCDate() !== date) throw new RangeError(`day ${day}`);
  return { year, month, date };
}

const pad = (value: number, width: number): string => String(value).padStart(width, '0');

/**
 * The same day of the month `months` later, or the last day of that month when it is shorter
 * (31 January + 1 month is the last day of February).
 */
export function giftCardValidityEnd(day: string, months: number): string {
  if (!Number.isSafeInteger(months) || months < 1) throw new RangeError(`months ${months}`);
  const start = parseDay(day);
  const monthIndex = start.month - 1 + months;
  const year = start.year + Math.floor(monthIndex / 12);
  const month = (monthIndex % 12) + 1;
  const lastDate = new Date(Date.UTC(year, month, 0)).getUTCDate();
  return `${pad(year, 4)}-${pad(month, 2)}-${pad(Math.min(start.date, lastDate), 2)}`;
}

export interface GiftCardAmounts {
  /** The amounts offered on the gift-card tile, in minor units. */
  readonly quick: readonly number[];
  /** The largest card the till sells, in minor units. */
  readonly ceiling: number;
}

const COMMON: GiftCardAmounts = { quick: [1000, 2000, 5000, 10000], ceiling: 1_000_000 };

export const GIFT_CARD_AMOUNTS: Readonly<Record<CurrencyCode, GiftCardAmounts>> = {
  EUR: COMMON,
  USD: COMMON,
  CHF: COMMON,
  CAD: COMMON,
  GBP: COMMON,
  PLN: { quick: [5000, 10000, 20000, 50000], ceiling: 4_000_000 },
  XOF: { quick: [500000, 1000000, 2500000, 5000000], ceiling: 600_000_000 },
};
