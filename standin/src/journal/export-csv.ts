// The journal's CSV file: one line per sealed entry, in the shop's number format.
import { csvDialect, csvFile, filterKindOf, formatExportAmount, writeCsv, type CurrencyCode } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import type { ListedEntry } from './routes.ts';

const HEADER = ['Date', 'Caisse', 'Séquence', 'Type', 'Catégorie', 'Montant', 'Ticket', 'Employé', 'Empreinte'];

export function journalCsv(db: Db, establishmentId: string, entries: readonly ListedEntry[]) {
  const { currency, locale } = db.prepare('SELECT currency, locale FROM establishments WHERE id = ?').get(establishmentId) as { currency: CurrencyCode; locale: string };
  const dialect = csvDialect(locale);
  const rows = entries.map((entry) => [
    entry.occurred_at,
    entry.terminal_label ?? '',
    String(entry.sequence_number),
    entry.entry_type,
    filterKindOf(entry),
    formatExportAmount(entry.amount_total_cents, currency, dialect.decimalMark),
    entry.sale_receipt_number ?? entry.refund_receipt_number ?? '',
    [entry.operator_first_name, entry.operator_last_name].filter(Boolean).join(' '),
    entry.entry_hash,
  ]);
  return csvFile(writeCsv([HEADER, ...rows], dialect, { trailingEol: true }));
}
