/** The documents the remote service e-mails for the shop. */
export type EmailDocumentKind = 'quote' | 'invoice' | 'receipt' | 'refund_receipt' | 'supplier_order' | 'product_documents';

export interface EmailTarget {
  kind: EmailDocumentKind;
  id: string;
}

interface KindRules {
  endpoint: (id: string) => string;
  /** The user reviews subject and message in a sheet before the send. */
  reviewed: boolean;
  /** A typed recipient is handed to the service. */
  sendsRecipient: boolean;
}

export const EMAIL_KINDS: Record<EmailDocumentKind, KindRules> = {
  quote: { endpoint: (id) => `/quotes/${id}/email`, reviewed: true, sendsRecipient: false },
  invoice: { endpoint: (id) => `/invoices/${id}/email`, reviewed: true, sendsRecipient: false },
  receipt: { endpoint: (id) => `/sales/${id}/receipt/email`, reviewed: true, sendsRecipient: true },
  refund_receipt: { endpoint: (id) => `/refunds/${id}/receipt/email`, reviewed: false, sendsRecipient: true },
  supplier_order: { endpoint: (id) => `/supplier-orders/${id}/email`, reviewed: true, sendsRecipient: false },
  product_documents: { endpoint: (id) => `/sales/${id}/product-documents/email`, reviewed: false, sendsRecipient: true },
};

export const emailEndpoint = (target: EmailTarget) => EMAIL_KINDS[target.kind].endpoint(encodeURIComponent(target.id));
