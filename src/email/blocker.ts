import type { EmailRefusalReason } from './email-errors.ts';

/** The fields a host may hold about its document; one it does not give is not checked. */
export interface BlockerFields {
  outdated_reasons?: readonly unknown[] | null;
  pdf_status?: string | null;
  pdf_url?: string | null;
  customer_email?: string | null;
}

/** Why a document cannot be e-mailed yet, checked before any request; null when nothing stops it. */
export function documentBlocker(fields: BlockerFields): EmailRefusalReason | null {
  if (fields.outdated_reasons && fields.outdated_reasons.length > 0) return 'DOCUMENT_OUTDATED';
  if (fields.pdf_status === 'failed') return 'DOCUMENT_PDF_FAILED';
  if ((fields.pdf_status !== undefined && fields.pdf_status !== 'done') || fields.pdf_url === '' || fields.pdf_url === null) return 'DOCUMENT_PDF_NOT_READY';
  if (fields.customer_email !== undefined && !fields.customer_email?.trim()) return 'CUSTOMER_HAS_NO_EMAIL';
  return null;
}

export interface EmailSendRecord {
  id: string;
  status: string;
  recipient: string | null;
  error_code: number | null;
  created_at: string;
}

/** When the document last reached its recipient's provider, or null. */
export function lastEmailedAt(sends: readonly EmailSendRecord[]): string | null {
  const reached = sends.filter((send) => send.status === 'sent' || send.status === 'delivered').map((send) => send.created_at);
  return reached.reduce<string | null>((latest, at) => (latest === null || Date.parse(at) > Date.parse(latest) ? at : latest), null);
}
