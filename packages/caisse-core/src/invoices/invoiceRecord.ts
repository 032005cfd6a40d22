import { z } from 'zod';

// The invoice record the service answers for its list rows and its detail.

export const INVOICE_DOC_TYPES = ['invoice', 'credit_note'] as const;
export const INVOICE_SOURCES = ['caisse', 'platform'] as const;
export const INVOICE_PDF_STATUSES = ['pending', 'done', 'failed'] as const;
export const INVOICE_LIST_STATUSES = ['standing', 'partially_refunded', 'refunded', 'credit_note', 'cancelled', 'replaced', 'replacement'] as const;
export const INVOICE_EMAIL_STATUSES = ['sent', 'delivered', 'bounced'] as const;
export const PLATFORM_INVOICE_STATUSES = ['not_eligible', 'transmitting', 'deposited', 'cashed', 'refused', 'rejected'] as const;
/** Why an invoice no longer matches its sale; any other text names a corrected unit or marking number. */
export const INVOICE_OUTDATED_REASONS = ['payments', 'customer', 'deposits'] as const;

export type InvoiceDocType = (typeof INVOICE_DOC_TYPES)[number];
export type InvoiceSource = (typeof INVOICE_SOURCES)[number];
export type InvoicePdfStatus = (typeof INVOICE_PDF_STATUSES)[number];
export type InvoiceListStatus = (typeof INVOICE_LIST_STATUSES)[number];
export type PlatformInvoiceStatus = (typeof PLATFORM_INVOICE_STATUSES)[number];

const cents = z.number().int();
const text = z.string().nullable();

export const invoiceCustomerSnapshotSchema = z.looseObject({
  company_name: text.optional(),
  full_name: text.optional(),
  email: text.optional(),
  phone: text.optional(),
});

export const invoiceLineSnapshotSchema = z.looseObject({
  product_name: z.string(),
  quantity: z.number(),
  line_ttc_cents: cents,
});

export const invoiceRecordSchema = z.object({
  id: z.string(),
  number: z.string(),
  doc_type: z.enum(INVOICE_DOC_TYPES),
  issued_at: z.string(),
  source: z.enum(INVOICE_SOURCES),
  sale_id: z.string().nullable(),
  sale_receipt_number: z.string().nullable(),
  booking_payment: z.object({ journal_entry_id: z.string() }).nullable(),
  customer_snapshot: invoiceCustomerSnapshotSchema.nullable(),
  customer_name: z.string().nullable(),
  operator_first_name: text,
  operator_last_name: text,
  operator_avatar_hue: z.number().nullable(),
  /** Positive for both kinds: a credit note is shown negative. */
  total_ttc_cents: cents,
  total_ht_cents: cents.optional(),
  total_vat_cents: cents.optional(),
  lines_snapshot: z.array(invoiceLineSnapshotSchema).optional(),
  note_snapshot: text.optional(),
  pdf_status: z.enum(INVOICE_PDF_STATUSES),
  pdf_url: z.string().nullable(),
  outdated_reasons: z.array(z.string()),
  corrects_invoice_id: z.string().nullable(),
  corrects_number: z.string().nullable(),
  cancelled_by_id: z.string().nullable(),
  cancelled_by_number: z.string().nullable(),
  replaced_by_id: z.string().nullable(),
  replaced_by_number: z.string().nullable(),
  list_status: z.enum(INVOICE_LIST_STATUSES),
  last_email_status: z.enum(INVOICE_EMAIL_STATUSES).nullable(),
  last_email_sent_at: z.string().nullable(),
  status: z.enum(PLATFORM_INVOICE_STATUSES).nullable().optional(),
});

export type InvoiceRecord = z.infer<typeof invoiceRecordSchema>;

export const invoiceListReplySchema = z.object({
  rows: z.array(invoiceRecordSchema),
  total: z.number().int(),
  facets: z.object({
    operators: z.array(z.object({ id: z.string(), first_name: text, last_name: text })),
    customers: z.array(z.object({ id: z.string(), name: z.string() })),
    customers_truncated: z.boolean(),
  }),
});

export type InvoiceListReply = z.infer<typeof invoiceListReplySchema>;

/** The body of an issue: the operator confirmed invoicing a company the platform already bills. */
export const invoiceIssueBodySchema = z.object({ company_acknowledged: z.boolean().optional() }).optional();

/** The body of a booking payment's invoice: the confirmation is said either way. */
export const bookingPaymentInvoiceBodySchema = z.object(
  { company_acknowledged: z.boolean({ error: 'INVALID_BOOKING_PAYMENT_INVOICE_BODY' }) },
  { error: 'INVALID_BOOKING_PAYMENT_INVOICE_BODY' },
);
