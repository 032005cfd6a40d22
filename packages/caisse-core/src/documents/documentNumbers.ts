// The numbers the service gives its fiscal documents, and whether a typed text has the shape of
// one. The till's search and the service share this, so neither looks a training document up.

const RECEIPT_PREFIX = 'T-';
const RECEIPT_DIGITS = 6;
const TRAINING_PREFIX = 'ENT-';

/** The number of a shop's n-th receipt: "T-" and the sequence, at least six digits (T-000001). */
export function receiptNumber(sequence: number): string {
  if (!Number.isSafeInteger(sequence) || sequence < 1) throw new RangeError(`receipt sequence ${sequence}`);
  return `${RECEIPT_PREFIX}${String(sequence).padStart(RECEIPT_DIGITS, '0')}`;
}

/**
 * The form a receipt's scan-back code names it by: "RCT-" and the same sequence (T-000042 is
 * RCT-000042). A number of another form is returned as it is, and the code then not printed.
 */
export function receiptScanNumber(receipt: string): string {
  const sequence = new RegExp(`^${RECEIPT_PREFIX}(\\d{${RECEIPT_DIGITS},12})$`).exec(receipt)?.[1];
  return sequence === undefined ? receipt : `RCT-${sequence}`;
}

/**
 * Every form of a fiscal document number, upper-cased and without the training prefix: receipts
 * as the service numbers them and as their scan-back code names them, refund receipts, invoices
 * and credit notes (yearly or running numbers), and closures as their reports print them
 * ("Z n°000123").
 */
const FISCAL_DOCUMENT_FORMS: readonly RegExp[] = [
  /^T-\d{6,12}$/,
  /^RCT-\d{1,12}$/,
  /^RFD-\d{1,13}$/,
  /^(?:FA|AV)-(?:\d{4}-\d{1,9}|\d{6,9})$/,
  /^Z(?:\s*N°|\s*NO|-)?\s*\d{6}$/,
];

/** Whether a typed text is shaped like a fiscal document number, training ones ("ENT-…") included. */
export function isFiscalDocumentNumber(text: string): boolean {
  const compact = text.trim().toUpperCase();
  const bare = compact.startsWith(TRAINING_PREFIX) ? compact.slice(TRAINING_PREFIX.length) : compact;
  return FISCAL_DOCUMENT_FORMS.some((form) => form.test(bare));
}
