import type { InvoiceRecord } from '../invoice-record.ts';

/** A standing shop invoice of a sale; tests change what their case is about. */
export function invoiceFixture(patch: Partial<InvoiceRecord> = {}): InvoiceRecord {
  return {
    id: 'inv-1',
    number: 'F-2026-0001',
    doc_type: 'invoice',
    issued_at: '2026-12-14T10:30:00Z',
    source: 'caisse',
    sale_id: 'sale-1',
    sale_receipt_number: 'T-0042',
    booking_payment: null,
    customer_snapshot: { company_name: null, full_name: 'Léa Martin', email: 'lea@example.test' },
    customer_name: null,
    operator_first_name: 'Paul',
    operator_last_name: 'Durand',
    operator_avatar_hue: null,
    total_ttc_cents: 12_000,
    total_ht_cents: 10_000,
    total_vat_cents: 2_000,
    lines_snapshot: [{ product_name: 'Vélo de ville', quantity: 1, line_ttc_cents: 12_000 }],
    note_snapshot: null,
    pdf_status: 'done',
    pdf_url: 'http://127.0.0.1:9/invoice.pdf',
    outdated_reasons: [],
    corrects_invoice_id: null,
    corrects_number: null,
    cancelled_by_id: null,
    cancelled_by_number: null,
    replaced_by_id: null,
    replaced_by_number: null,
    list_status: 'standing',
    last_email_status: null,
    last_email_sent_at: null,
    ...patch,
  };
}

/** The chain's links of each state, as the service sends them. */
export const chainLinks = {
  cancelled: { cancelled_by_id: 'cn-1', cancelled_by_number: 'A-2026-0001', list_status: 'cancelled' },
  replaced: { cancelled_by_id: 'cn-1', cancelled_by_number: 'A-2026-0001', replaced_by_id: 'inv-2', replaced_by_number: 'F-2026-0002', list_status: 'replaced' },
  replacement: { id: 'inv-2', number: 'F-2026-0002', corrects_invoice_id: 'inv-1', corrects_number: 'F-2026-0001', list_status: 'replacement' },
  credit_note: { id: 'cn-1', number: 'A-2026-0001', doc_type: 'credit_note', corrects_invoice_id: 'inv-1', corrects_number: 'F-2026-0001', list_status: 'credit_note' },
} satisfies Record<string, Partial<InvoiceRecord>>;
