import { CURRENCIES, type CurrencyCode } from './currencies.ts';

export type MoneyInput =
  | { readonly kind: 'absent' }
  | { readonly kind: 'amount'; readonly cents: number }
  | { readonly kind: 'refused'; readonly reason: 'negative' | 'ambiguous_separator' | 'not_a_number' | 'too_precise' };

const refused = (reason: Extract<MoneyInput, { kind: 'refused' }>['reason']): MoneyInput => ({ kind: 'refused', reason });

type Mark = '.' | ',';

function count(text: string, char: string): number {
  return text.split(char).length - 1;
}

/**
 * Which of "." and "," is the decimal mark, none (the marks group thousands), or ambiguous:
 * "1,234" could be either, except in a currency without decimals, where it can only group.
 */
function decimalMarkOf(text: string, withDecimals: boolean): Mark | null | 'ambiguous' {
  const lastDot = text.lastIndexOf('.');
  const lastComma = text.lastIndexOf(',');
  if (lastDot >= 0 && lastComma >= 0) return lastDot > lastComma ? '.' : ',';
  const mark = lastDot >= 0 ? '.' : lastComma >= 0 ? ',' : null;
  if (mark === null || count(text, mark) > 1) return null;
  if (!/^\d{3}$/.test(text.slice(text.indexOf(mark) + 1))) return mark;
  return withDecimals ? 'ambiguous' : null;
}

// One to three digits, then groups of exactly three: 1.234.567 and 1,234 group; 12,5,0 does not.
const GROUPED = { '.': /^\d{1,3}(?:\.\d{3})+$/, ',': /^\d{1,3}(?:,\d{3})+$/ } as const;

/** The integer part without its grouping marks, or null when they do not group by three. */
function ungrouped(integer: string, grouping: Mark): string | null {
  if (!integer.includes(grouping)) return integer;
  return GROUPED[grouping].test(integer) ? integer.split(grouping).join('') : null;
}

/** Reads an amount typed by the cashier into minor units of the currency. */
export function parseMoneyInput(text: string, currency: CurrencyCode): MoneyInput {
  const { symbol, isoCode, minorStep, decimals } = CURRENCIES[currency];
  // Spaces go first, so a symbol written with any kind of space ("F CFA", "$ CA") is still found.
  let cleaned = text.replace(/[\s\u00a0\u202f\u2009'’]/g, '');
  for (const token of [symbol.replace(/\s/g, ''), isoCode, '€', '$']) cleaned = cleaned.split(token).join('');
  if (cleaned === '') return { kind: 'absent' };
  if (cleaned.startsWith('-') || cleaned.startsWith('(')) return refused('negative');
  if (cleaned.startsWith('+')) cleaned = cleaned.slice(1);

  const mark = decimalMarkOf(cleaned, decimals > 0);
  if (mark === 'ambiguous') return refused('ambiguous_separator');
  const at = mark === null ? cleaned.length : cleaned.lastIndexOf(mark);
  const grouping: Mark = mark === ',' || (mark === null && cleaned.includes('.')) ? '.' : ',';
  const integer = ungrouped(cleaned.slice(0, at), grouping);
  const fraction = mark === null ? '' : cleaned.slice(at + 1);
  if (integer === null || !/^\d*$/.test(integer) || !/^\d*$/.test(fraction) || integer + fraction === '') return refused('not_a_number');
  if (/[1-9]/.test(fraction.slice(2))) return refused('too_precise');
  const cents = Number(integer || '0') * 100 + Number(fraction.slice(0, 2).padEnd(2, '0'));
  if (!Number.isSafeInteger(cents)) return refused('not_a_number');
  if (cents % minorStep !== 0) return refused('too_precise');
  return { kind: 'amount', cents };
}
