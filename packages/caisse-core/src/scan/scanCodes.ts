// What a code scanned or typed at the till is. Recognisers are tried in order; anything none of
// them recognises is an article code (a barcode or a reference).
import { readReceiptScanCode } from '../printing/receiptScanCode.ts';
import { isStoredValueCode } from '../storedValue/storedValueCodes.ts';

export type ScanKind = 'ticket' | 'appointment' | 'stored_value' | 'rental' | 'work_order' | 'article';

export interface ScanRecogniser {
  readonly kind: Exclude<ScanKind, 'article'>;
  matches(code: string): boolean;
}

export const ticketRecogniser: ScanRecogniser = { kind: 'ticket', matches: (code) => readReceiptScanCode(code) !== null };
export const storedValueRecogniser: ScanRecogniser = { kind: 'stored_value', matches: isStoredValueCode };
export const workOrderRecogniser: ScanRecogniser = { kind: 'work_order', matches: (code) => /^ATL-\d{6,}$/i.test(code.trim()) };

/**
 * The kinds the till tells apart, in the order they are tried: receipt scan-back codes, then
 * stored-value codes, then work-order numbers. Appointment codes (after receipts) and rental-platform
 * references (before work orders) take their places with the flows that read them.
 */
export const TILL_RECOGNISERS: readonly ScanRecogniser[] = [ticketRecogniser, storedValueRecogniser, workOrderRecogniser];

export function classifyScan(code: string, recognisers: readonly ScanRecogniser[] = TILL_RECOGNISERS): ScanKind {
  return recognisers.find((recogniser) => recogniser.matches(code))?.kind ?? 'article';
}
