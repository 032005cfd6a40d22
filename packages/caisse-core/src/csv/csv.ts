// The one CSV writer: a spreadsheet must never run a cell of ours as a formula.

import type { CurrencyCode } from '../money/currencies.ts';
import { decimalMarkOf, formatExportAmount } from '../money/format.ts';
import { roundToDecimals } from '../money/rounding.ts';

export interface CsvDialect {
  separator: string;
  eol: string;
  decimalMark: ',' | '.';
}

export const defaultCsvDialect: CsvDialect = { separator: ';', eol: '\r\n', decimalMark: ',' };

/** The locale's decimal mark; a comma mark takes ";" as the separator so the two never meet. */
export function csvDialect(locale: string | null | undefined): CsvDialect {
  const decimalMark = decimalMarkOf(locale);
  return { separator: decimalMark === ',' ? ';' : ',', eol: '\r\n', decimalMark };
}

const BOM = '\uFEFF';
const LOOKS_NUMERIC = /^[+-]?\d[\d\s().,\-/]*$/;
const ALWAYS_GUARDED = new Set(['=', '@', '\t', '\r']);
const GUARDED_AFTER_APOSTROPHE = new Set(['=', '@', '\t', '\r', '+', '-']);

/** Prefixes an apostrophe to a cell a spreadsheet would read as a formula; signed numbers stay numbers. */
export function guardCell(text: string): string {
  const first = text.charAt(0);
  if (ALWAYS_GUARDED.has(first)) return `'${text}`;
  if ((first === '+' || first === '-') && !LOOKS_NUMERIC.test(text)) return `'${text}`;
  return text;
}

/** Undoes the guard when reading a file back. */
export const unguardCell = (text: string) => (text.startsWith("'") && GUARDED_AFTER_APOSTROPHE.has(text.charAt(1)) ? text.slice(1) : text);

export interface CsvWriteOptions {
  trailingEol?: boolean;
  /** Off only for layouts read by software rather than spreadsheets, which take a cell as it stands. */
  guard?: boolean;
  /** Off only for layouts that forbid quotes; the caller keeps separators and line ends out of the cells. */
  quote?: boolean;
}

export function writeCsv(rows: readonly (readonly string[])[], dialect: CsvDialect = defaultCsvDialect, options: CsvWriteOptions = {}): string {
  const { guard = true, quote = true } = options;
  const needsQuotes = (cell: string) => quote && (cell.includes(dialect.separator) || /["\r\n]/.test(cell));
  const line = (row: readonly string[]) =>
    row
      .map((cell) => (guard ? guardCell(cell) : cell))
      .map((cell) => (needsQuotes(cell) ? `"${cell.replaceAll('"', '""')}"` : cell))
      .join(dialect.separator);
  const text = rows.map(line).join(dialect.eol);
  return options.trailingEol && text !== '' ? text + dialect.eol : text;
}

/** An amount in minor units as spreadsheets read it: sign, ungrouped units, the dialect's mark; no symbol. */
export const csvAmount = (amountCents: number, currency: CurrencyCode, dialect: CsvDialect = defaultCsvDialect): string =>
  formatExportAmount(amountCents, currency, dialect.decimalMark);

/** A number to two decimals (halves away from zero) with the dialect's mark. */
export const csvNumber = (value: number, dialect: CsvDialect = defaultCsvDialect): string => String(roundToDecimals(value, 2)).replace('.', dialect.decimalMark);

/** The file form: a byte-order mark so spreadsheets read UTF-8. */
export const csvFile = (text: string) => ({ text: BOM + text, contentType: 'text/csv;charset=utf-8' });
