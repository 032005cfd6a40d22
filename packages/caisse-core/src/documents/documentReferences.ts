// Document references written in free text (a note, a search, a reason), and the receipt numbers
// the till reads back from its scan-back codes.
import { STORED_VALUE_ALPHABET } from '../storedValue/storedValueCodes.ts';

const RECEIPT_PREFIX = 'RCT-';
const RECEIPT_DIGITS = 6;
const TRAINING_PREFIX = 'ENT-';

/** A receipt as its scan-back code names it: "RCT-" and the number, at least six digits (RCT-000001). */
export function scanReceiptNumber(sequence: number): string {
  if (!Number.isSafeInteger(sequence) || sequence < 1) throw new RangeError(`receipt sequence ${sequence}`);
  return `${RECEIPT_PREFIX}${String(sequence).padStart(RECEIPT_DIGITS, '0')}`;
}

/** The sequence of an "RCT-" number with 1 to 12 digits, or null. */
export function readScanReceiptNumber(text: string): number | null {
  const digits = /^RCT-(\d{1,12})$/i.exec(text.trim())?.[1];
  return digits === undefined ? null : Number(digits);
}

export type DocumentReferenceKind = 'receipt' | 'refund' | 'invoice' | 'credit_note' | 'stored_value' | 'quote' | 'remittance' | 'order' | 'number';

export interface DocumentReference {
  readonly kind: DocumentReferenceKind;
  /** The reference as written, upper-cased, without the training prefix. */
  readonly reference: string;
  /** Written with the training prefix "ENT-". */
  readonly training: boolean;
}

const FORMS: readonly { kind: DocumentReferenceKind; source: string }[] = [
  { kind: 'receipt', source: 'RCT-\\d{1,13}' },
  { kind: 'refund', source: 'RFD-\\d{1,13}' },
  { kind: 'stored_value', source: `(?:AV|CC)-[${STORED_VALUE_ALPHABET}]{12}` },
  { kind: 'invoice', source: 'FA-(?:\\d{4}-\\d{1,9}|\\d{6,9})' },
  { kind: 'credit_note', source: 'AV-(?:\\d{4}-\\d{1,9}|\\d{6,9})' },
  { kind: 'quote', source: 'DEV-\\d{6,13}' },
  { kind: 'remittance', source: 'REM-\\d{4}-\\d{4,9}' },
  { kind: 'order', source: 'CMD-\\d{6,13}' },
  { kind: 'number', source: '\\d{6,13}' },
];

// Each form as one named group; a reference never starts or ends inside a longer word.
const REFERENCE = new RegExp(
  `(?<![\\p{L}\\p{N}-])(${TRAINING_PREFIX})?(?:${FORMS.map(({ source }, index) => `(?<f${index}>${source})`).join('|')})(?![\\p{L}\\p{N}]|-\\p{N})`,
  'giu',
);

/** Every document reference in a text, in the order written. */
export function documentReferencesIn(text: string): DocumentReference[] {
  const found: DocumentReference[] = [];
  for (const match of text.matchAll(REFERENCE)) {
    const index = FORMS.findIndex((_, position) => match.groups?.[`f${position}`] !== undefined);
    found.push({ kind: FORMS[index]!.kind, reference: match.groups![`f${index}`]!.toUpperCase(), training: match[1] !== undefined });
  }
  return found;
}
