import { codeMatches, type CodeTable } from '../errors/code-table.ts';
import { sharedErrorText } from '../errors/shared-errors.ts';
import { ServiceAnswerError } from '../services/remote-call.ts';

export const EMAIL_REFUSAL_REASONS = [
  'DOCUMENT_OUTDATED',
  'DOCUMENT_PDF_NOT_READY',
  'DOCUMENT_PDF_FAILED',
  'CUSTOMER_HAS_NO_EMAIL',
  'SALE_HAS_NO_CUSTOMER',
  'INVALID_EMAIL_FORMAT',
  'RECEIPT_RECIPIENT_LIMIT',
  'SALE_HAS_NO_PRODUCT_DOCUMENTS',
] as const;
export type EmailRefusalReason = (typeof EMAIL_REFUSAL_REASONS)[number] | 'UNKNOWN';

export const REFUSAL_KEYS: Record<EmailRefusalReason, string> = {
  DOCUMENT_OUTDATED: 'email.blocked_outdated',
  DOCUMENT_PDF_NOT_READY: 'email.blocked_pdf_not_ready',
  DOCUMENT_PDF_FAILED: 'email.blocked_pdf_failed',
  CUSTOMER_HAS_NO_EMAIL: 'email.blocked_no_email',
  SALE_HAS_NO_CUSTOMER: 'email.blocked_no_customer',
  INVALID_EMAIL_FORMAT: 'email.blocked_invalid_address',
  RECEIPT_RECIPIENT_LIMIT: 'email.blocked_recipient_limit',
  SALE_HAS_NO_PRODUCT_DOCUMENTS: 'product_documents.email_none',
  UNKNOWN: 'email.failed',
};

/** A refused e-mail call: one of the known reasons, or UNKNOWN with the service's message kept. */
export class EmailSendError extends Error {
  constructor(
    readonly reason: EmailRefusalReason,
    message: string,
  ) {
    super(message);
    this.name = 'EmailSendError';
  }
}

const reasonIn = (message: string): EmailRefusalReason =>
  EMAIL_REFUSAL_REASONS.find((code) => codeMatches(message, code, 'contains')) ?? 'UNKNOWN';

/** A refused send: the body's message (else "HTTP <status>") and the reason found in it. */
export function sendRefusal(error: unknown): EmailSendError {
  if (error instanceof EmailSendError) return error;
  const message = error instanceof ServiceAnswerError ? error.message || `HTTP ${error.status}` : error instanceof Error ? error.message : '';
  return new EmailSendError(reasonIn(message), message);
}

/** Draft and send-list failures carry no reason of their own. */
export function readFailure(error: unknown): EmailSendError {
  const status = error instanceof ServiceAnswerError ? `HTTP ${error.status}` : error instanceof Error ? error.message : '';
  return new EmailSendError('UNKNOWN', status);
}

const SPECIAL_TEXTS: CodeTable['rows'] = [{ code: 'QUOTE_APPROVAL_PDF_PURGED', key: 'quote.pdf_purged' }];

/** What the user reads for a refusal; a host may word a blocked reason its own way. */
export function refusalText(error: EmailSendError, translate: (key: string) => string, own?: Partial<Record<EmailRefusalReason, string>>): string {
  const special = SPECIAL_TEXTS.find((row) => codeMatches(error.message, row.code, 'contains'));
  if (special) return translate(special.key);
  const hostText = own?.[error.reason];
  if (hostText) return hostText;
  if (error.reason === 'UNKNOWN') return sharedErrorText(error, REFUSAL_KEYS.UNKNOWN, translate);
  return translate(REFUSAL_KEYS[error.reason]);
}
