import { CURRENCIES, type CurrencyCode } from './currencies.ts';

export type MoneyInput =
  | { readonly kind: 'absent' }
  | { readonly kind: 'amount'; readonly cents: number }
  | { readonly kind: 'refused'; readonly reason: 'negative' | 'ambiguous_separator' | 'not_a_number' | 'too_precise' };

const refused = (reason: Extract<MoneyInput, { kind: 'refused' }>['reason']): MoneyInput => ({ kind: 'refused', reason });

function count(text: string, char: string): number {
  return text.split(char).length - 1;
}

/** Which of "." and "," is the decimal mark, none, or ambiguous ("1,234" could be either). */
function decimalMarkOf(text: string): '.' | ',' | null | 'ambiguous' {
  const lastDot = text.lastIndexOf('.');
  const lastComma = text.lastIndexOf(',');
  if (lastDot >= 0 && lastComma >= 0) return lastDot > lastComma ? '.' : ',';
  const mark = lastDot >= 0 ? '.' : lastComma >= 0 ? ',' : null;
  if (mark === null || count(text, mark) > 1) return null;
  return text.length - text.indexOf(mark) - 1 === 3 ? 'ambiguous' : mark;
}

/** Reads an amount typed by the cashier into minor units of the currency. */
export function parseMoneyInput(text: string, currency: CurrencyCode): MoneyInput {
  const { symbol, isoCode, minorStep } = CURRENCIES[currency];
  let cleaned = text;
  for (const token of [symbol, isoCode, '€', '$']) cleaned = cleaned.split(token).join('');
  cleaned = cleaned.replace(/[\s\u00a0\u202f'’]/g, '').trim();
  if (cleaned === '') return { kind: 'absent' };
  if (cleaned.startsWith('-') || cleaned.startsWith('(')) return refused('negative');
  if (cleaned.startsWith('+')) cleaned = cleaned.slice(1);

  const mark = decimalMarkOf(cleaned);
  if (mark === 'ambiguous') return refused('ambiguous_separator');
  let integer: string;
  let fraction: string;
  if (mark === null) {
    integer = cleaned.replace(/[.,]/g, '');
    fraction = '';
  } else {
    const at = cleaned.lastIndexOf(mark);
    integer = cleaned.slice(0, at).split(mark === '.' ? ',' : '.').join('');
    fraction = cleaned.slice(at + 1);
  }
  if (!/^\d*$/.test(integer) || !/^\d*$/.test(fraction) || integer + fraction === '') return refused('not_a_number');
  if (/[1-9]/.test(fraction.slice(2))) return refused('too_precise');
  const cents = Number(integer || '0') * 100 + Number(fraction.slice(0, 2).padEnd(2, '0'));
  if (!Number.isSafeInteger(cents)) return refused('not_a_number');
  if (cents % minorStep !== 0) return refused('too_precise');
  return { kind: 'amount', cents };
}
