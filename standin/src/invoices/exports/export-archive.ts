// The archive of an invoice export: each document's PDF, and a summary table of every document
// chosen, those whose PDF is missing included.

import { csvAmount, csvFile, defaultCsvDialect, writeCsv } from '@tarvo/caisse-core';
import { zipFiles, type ZipEntry } from '../../archive/zip.ts';
import type { Db } from '../../db/database.ts';
import { ApiError } from '../../http/errors.ts';
import { shopCurrency } from '../../sales/record-sale.ts';
import { invoicePdf } from '../pdf.ts';
import { platformInvoicePdf } from '../platform-invoices.ts';
import { invoiceRowOf, pdfStatusAt } from '../store.ts';

/** What a job keeps of each document it chose. */
export interface ChosenDocument {
  id: string;
  source: 'caisse' | 'platform';
  number: string;
  doc_type: string;
  issued_at: string;
  customer: string;
  total_ttc_cents: number;
  list_status: string;
}

export const SUMMARY_NAME = 'recapitulatif.csv';
const SUMMARY_HEADER = ['Numéro', 'Type', 'Date', 'Client', 'Total TTC', 'Statut', 'PDF'];

/** The document's PDF as it stands now; null when it is not drawn, has failed, or the platform has none. */
function pdfOf(db: Db, establishmentId: string, document: ChosenDocument, now: Date): Buffer | null {
  if (document.source === 'platform') {
    try {
      return platformInvoicePdf(db, establishmentId, document.id).bytes;
    } catch (error) {
      if (error instanceof ApiError) return null;
      throw error;
    }
  }
  const row = invoiceRowOf(db, establishmentId, document.id);
  return pdfStatusAt(row, now) === 'done' ? invoicePdf(db, row) : null;
}

export function exportArchiveOf(db: Db, establishmentId: string, documents: readonly ChosenDocument[], now: Date) {
  const currency = shopCurrency(db, establishmentId);
  const entries: ZipEntry[] = [];
  const lines: string[][] = [SUMMARY_HEADER];
  for (const document of documents) {
    const pdf = pdfOf(db, establishmentId, document, now);
    if (pdf) entries.push({ name: `${document.number}.pdf`, data: pdf });
    const signed = document.doc_type === 'credit_note' ? -document.total_ttc_cents : document.total_ttc_cents;
    lines.push([
      document.number,
      document.doc_type === 'credit_note' ? 'Avoir' : 'Facture',
      document.issued_at,
      document.customer,
      csvAmount(signed, currency, defaultCsvDialect),
      document.list_status,
      pdf ? 'inclus' : 'absent',
    ]);
  }
  const included = entries.length;
  entries.push({ name: SUMMARY_NAME, data: Buffer.from(csvFile(writeCsv(lines, defaultCsvDialect, { trailingEol: true })).text, 'utf8') });
  return { archive: zipFiles(entries, now), included, skipped: documents.length - included };
}
