// The digits-only code at the foot of a receipt: which till licence issued it and its number,
// with ISO 7064 MOD 97-10 check digits so that a misread never finds another receipt.

const MARKERS = [
  { marker: '29', prefix: 'TVC-' },
  { marker: '28', prefix: 'TVF-' },
] as const;

const RECEIPT_PREFIX = 'RCT-';
const SEQUENCE_DIGITS = 6;

const mod97 = (digits: string): number => Number(BigInt(digits) % 97n);

const canonicalReceiptNumber = (sequence: string): string => `${RECEIPT_PREFIX}${BigInt(sequence).toString().padStart(SEQUENCE_DIGITS, '0')}`;

/** The code of a receipt, or null when its licence or number has no code form. */
export function encodeReceiptScanCode(licenceNumber: string, receiptNumber: string): string | null {
  const found = MARKERS.find(({ prefix }) => licenceNumber.startsWith(prefix));
  if (!found) return null;
  const licenceDigits = licenceNumber.slice(found.prefix.length);
  if (!/^\d{6,9}$/.test(licenceDigits)) return null;
  const sequence = /^RCT-(\d{1,12})$/.exec(receiptNumber)?.[1];
  if (sequence === undefined || canonicalReceiptNumber(sequence) !== receiptNumber) return null;
  let padded = sequence.padStart(SEQUENCE_DIGITS, '0');
  // An even digit count, so the code prints in code set C without a lone digit.
  if ((found.marker.length + 1 + licenceDigits.length + padded.length + 2) % 2 === 1) padded = `0${padded}`;
  const body = `${found.marker}${licenceDigits.length}${licenceDigits}${padded}`;
  const check = 98 - mod97(`${body}00`);
  return `${body}${String(check).padStart(2, '0')}`;
}

/** The licence and receipt numbers of a scanned code, or null when it is not exactly one of ours. */
export function readReceiptScanCode(scanned: string): { licenceNumber: string; receiptNumber: string } | null {
  const digits = scanned.trim();
  if (!/^\d+$/.test(digits) || digits.length % 2 !== 0) return null;
  const found = MARKERS.find(({ marker }) => digits.startsWith(marker));
  if (!found || mod97(digits) !== 1) return null;
  const licenceLength = Number(digits[found.marker.length]);
  if (licenceLength < 6 || licenceLength > 9) return null;
  const licenceStart = found.marker.length + 1;
  const sequence = digits.slice(licenceStart + licenceLength, -2);
  if (!/^\d{6,13}$/.test(sequence)) return null;
  const result = {
    licenceNumber: `${found.prefix}${digits.slice(licenceStart, licenceStart + licenceLength)}`,
    receiptNumber: canonicalReceiptNumber(sequence),
  };
  return encodeReceiptScanCode(result.licenceNumber, result.receiptNumber) === digits ? result : null;
}
