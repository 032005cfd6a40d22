// The PDF of an invoice or credit note, drawn from what the document froze at issue.

import { formatAmount } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { a4Pages, type A4Line } from '../documents/pdf/pages.ts';
import { writePdf } from '../documents/pdf/writer.ts';
import { establishmentLegalOf } from '../routes/legal-identity.ts';
import { shopCurrency } from '../sales/record-sale.ts';
import type { JoinedInvoiceRow } from './store.ts';

interface LineSnapshot {
  product_name: string;
  quantity: number;
  line_ttc_cents: number;
}

export function invoicePdf(db: Db, invoice: JoinedInvoiceRow): Buffer {
  const currency = shopCurrency(db, invoice.establishment_id);
  const amount = (cents: number) => formatAmount(invoice.doc_type === 'credit_note' ? -cents : cents, currency, 'fr');
  const legal = establishmentLegalOf(db, invoice.establishment_id);
  const { name } = db.prepare('SELECT name FROM establishments WHERE id = ?').get(invoice.establishment_id) as { name: string };
  const customer = JSON.parse(invoice.customer_snapshot) as { company_name: string | null; full_name: string | null; email: string | null };
  const lines: A4Line[] = [
    { text: legal.commercial_name || name, bold: true },
    ...[legal.address_line1, [legal.postal_code, legal.city].filter(Boolean).join(' ')].filter(Boolean).map((text) => ({ text: text! })),
    { text: '' },
    { text: `${invoice.doc_type === 'credit_note' ? 'Avoir' : 'Facture'} ${invoice.number}`, bold: true },
    { text: `Date : ${invoice.issued_at.slice(0, 10)}` },
    ...(invoice.corrects_number ? [{ text: `${invoice.doc_type === 'credit_note' ? 'Annule la facture' : 'Remplace la facture'} ${invoice.corrects_number}` }] : []),
    ...(invoice.sale_receipt_number ? [{ text: `Ticket ${invoice.sale_receipt_number}` }] : []),
    { text: '' },
    { text: 'Client', bold: true },
    ...[customer.company_name, customer.full_name, customer.email].filter(Boolean).map((text) => ({ text: text! })),
    { text: '' },
    ...(JSON.parse(invoice.lines_snapshot) as LineSnapshot[]).map((line) => ({ text: `${line.quantity} × ${line.product_name}    ${amount(line.line_ttc_cents)}` })),
    { text: '' },
    { text: `Total HT ${amount(invoice.total_ht_cents)}` },
    { text: `TVA ${amount(invoice.total_vat_cents)}` },
    { text: `Total TTC ${amount(invoice.total_ttc_cents)}`, bold: true },
    ...(invoice.note_snapshot ? [{ text: '' }, { text: invoice.note_snapshot }] : []),
  ];
  return writePdf(a4Pages(lines), invoice.number);
}
