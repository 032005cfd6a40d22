// Amounts, rates and dates as documents print them, in the context's locale and time zone.
import { formatAmount, formatAmountWithoutSymbol, formatPercent, formatPlainNumber } from '../money/format.ts';
import type { DocumentContext } from './documentContext.ts';
import { normaliseDateForPrint, normaliseForPrint } from './printText.ts';

type Formats = Pick<DocumentContext, 'currency' | 'localeTag' | 'timezone'>;

export const printAmount = (ctx: Formats, cents: number): string => normaliseForPrint(formatAmount(cents, ctx.currency, ctx.localeTag));

/** A reduction: "-" and the amount. */
export const printReduction = (ctx: Formats, cents: number): string => `-${printAmount(ctx, cents)}`;

export const printBareAmount = (ctx: Formats, cents: number): string =>
  normaliseForPrint(formatAmountWithoutSymbol(cents, ctx.currency, ctx.localeTag));

export const printPercent = (ctx: Formats, value: number): string => normaliseForPrint(formatPercent(value, ctx.localeTag));

export const printNumber = (ctx: Formats, value: number): string => formatPlainNumber(value, ctx.localeTag);

function printDateTime(ctx: Formats, instant: Date, options: Intl.DateTimeFormatOptions): string {
  return normaliseDateForPrint(new Intl.DateTimeFormat(ctx.localeTag, { ...options, timeZone: ctx.timezone }).format(instant));
}

/** Two-digit day and month and the year, in the shop's time zone. */
export const printDate = (ctx: Formats, instant: Date): string => printDateTime(ctx, instant, { day: '2-digit', month: '2-digit', year: 'numeric' });

/** Two-digit hour and minute on the 24-hour clock, in the shop's time zone. */
export const printTime = (ctx: Formats, instant: Date): string =>
  printDateTime(ctx, instant, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
