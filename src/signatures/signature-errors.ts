import type { SignatureKind } from '@tarvo/caisse-core';

// What the cashier reads for each refusal of the signature calls, and what they may do next.

const TRADE_IN_ROWS = [
  { code: 'TRADE_IN_ATTESTATION_NO_TRADE_IN', key: 'caisse.trade_in.attestation_error_no_trade_in' },
  { code: 'TRADE_IN_ATTESTATION_SELLER_PURGED', key: 'caisse.trade_in.attestation_error_seller_purged' },
] as const;

const tradeInKey = (text: string) => TRADE_IN_ROWS.find((row) => text.includes(row.code))?.key ?? null;

/** The text of a document that failed to load. */
export const previewErrorKey = (text: string): string => tradeInKey(text) ?? 'signature.preview_failed';

/** What a refused recording offers: read the document again, go on without evidence, or retry. */
export type RecordingNext = 'review_document' | 'continue' | 'retry';

export interface RecordingError {
  key: string;
  values?: Record<string, string>;
  next: RecordingNext;
}

/** A recording's failure by its code; the already-signed and changed-with-revision cases are the flow's own. */
export function recordingError(code: string): RecordingError {
  if (code === 'SIGNATURE_SUBJECT_CHANGED') return { key: 'signature.error_subject_changed', next: 'review_document' };
  if (code === 'SIGNATURE_DISABLED') return { key: 'signature.error_disabled', next: 'continue' };
  const tradeIn = tradeInKey(code);
  if (tradeIn) return { key: tradeIn, next: 'continue' };
  if (code === '') return { key: 'signature.error_network', next: 'retry' };
  return { key: 'signature.error_refused', values: { code }, next: 'retry' };
}

const COPY_ROWS: readonly { code: string; key: string }[] = [
  { code: 'SIGNATURE_PDF_NOT_READY', key: 'signature.copy_not_ready' },
  { code: 'DOCUMENT_PDF_NOT_READY', key: 'email.blocked_pdf_not_ready' },
  { code: 'SIGNATURE_PDF_PURGED', key: 'signature.copy_purged' },
  { code: 'SIGNATURE_PDF_NOT_APPLICABLE', key: 'signature.copy_not_applicable' },
  { code: 'SIGNATURE_FORBIDDEN', key: 'signature.copy_forbidden' },
  { code: 'SIGNATURE_IMAGE_ERASED', key: 'signature.copy_image_erased' },
  { code: 'SIGNATURE_PAPER_NOT_SUPPORTED', key: 'signature.paper_not_supported' },
  { code: 'SIGNATURE_ALREADY_SIGNED', key: 'signature.copy_already_signed' },
  ...TRADE_IN_ROWS,
  { code: 'QUOTE_APPROVAL_PDF_PURGED', key: 'quote.pdf_purged' },
];

/** The table's text for opening or e-mailing a copy, first match anywhere in the error's text; null when none matches. */
export const copyErrorKey = (text: string): string | null => COPY_ROWS.find((row) => text.includes(row.code))?.key ?? null;

/** Whether the refusal means the list is out of date and must be read again. */
export const listIsStale = (text: string) => text.includes('SIGNATURE_ALREADY_SIGNED');

/** An open failure outside the table: the signed copy's text, or the paper form's. */
export const openFallbackKey = (signed: boolean) => (signed ? 'signature.copy_open_failed' : 'signature.paper_open_failed');

/** The paper step's instruction and print button per kind. */
export function paperTexts(kind: SignatureKind): { instruction: string; print: string } {
  const form = kind === 'work_order_intake' ? 'intake' : kind === 'quote_acceptance' ? 'quote' : 'document';
  return { instruction: `signature.paper_instruction_${form}`, print: `signature.paper_print_${form}` };
}
