// An accounting file: the entries of a period written in one of the layouts of the format table.

import { writeCsv } from '../csv/csv.ts';
import type { CurrencyCode } from '../money/currencies.ts';
import { formatExportAmount } from '../money/format.ts';
import { encodeCp1252, encodeUtf8 } from './textBytes.ts';
import type { AccountingColumn, AccountingFileLayout, DateLayout } from './exportFormats.ts';

export interface AccountingEntryLine {
  account: string;
  account_label: string;
  sens: 'D' | 'C';
  amount_cents: number;
}

export interface AccountingEntry {
  journal_code: string;
  journal_label: string;
  entry_number: string;
  /** YYYY-MM-DD, as every date of an entry. */
  date: string;
  piece_ref: string;
  label: string;
  validated_on: string;
  lines: readonly AccountingEntryLine[];
}

function dateIn(layout: DateLayout, day: string): string {
  const [year, month, date] = day.split('-');
  if (layout === 'YYYYMMDD') return `${year}${month}${date}`;
  if (layout === 'DD/MM/YYYY') return `${date}/${month}/${year}`;
  return day;
}

/**
 * One cell of a line. Amounts take a decimal comma and no grouping ("1234,50"): the form French
 * accounting software imports, whatever the interface language of whoever downloads the file.
 */
function cellOf(column: AccountingColumn, entry: AccountingEntry, line: AccountingEntryLine, layout: AccountingFileLayout, currency: CurrencyCode): string {
  const amount = formatExportAmount(line.amount_cents, currency, ',');
  switch (column) {
    case 'journal_code':
      return entry.journal_code;
    case 'journal_label':
      return entry.journal_label;
    case 'entry_number':
      return entry.entry_number;
    case 'date':
    case 'piece_date':
      return dateIn(layout.dateLayout, entry.date);
    case 'validated_on':
      return dateIn(layout.dateLayout, entry.validated_on);
    case 'account':
      return line.account;
    case 'account_label':
      return line.account_label;
    case 'piece_ref':
      return entry.piece_ref;
    case 'label':
      return entry.label;
    case 'debit':
      return line.sens === 'D' ? amount : '';
    case 'credit':
      return line.sens === 'C' ? amount : '';
    case 'sens':
      return line.sens;
    case 'amount':
      return amount;
    case 'currency':
      return currency;
    case 'aux_account':
    case 'aux_label':
    case 'lettering':
    case 'lettering_date':
    case 'currency_amount':
    case 'currency_code':
      return '';
  }
}

// An unquoted layout (tab-separated) cannot hold a tab or a line end: they become spaces.
const unquotable = (cell: string) => cell.replace(/[\t\r\n]/g, ' ');

/** The file's bytes: header, one row per entry line, CR LF after each row. */
export function accountingFileBytes(entries: readonly AccountingEntry[], layout: AccountingFileLayout, currency: CurrencyCode): Uint8Array {
  const header = layout.columns.map(([title]) => title);
  const rows = entries.flatMap((entry) => entry.lines.map((line) => layout.columns.map(([, column]) => cellOf(column, entry, line, layout, currency))));
  const cleaned = layout.quoted ? rows : rows.map((row) => row.map(unquotable));
  const text = writeCsv([header, ...cleaned], { separator: layout.delimiter, eol: '\r\n', decimalMark: ',' }, { trailingEol: true, guard: layout.guarded, quote: layout.quoted });
  if (layout.encoding === 'windows-1252') return encodeCp1252(text);
  return encodeUtf8(layout.bom ? `\uFEFF${text}` : text);
}
