// Justifying documents of stock records: PDF, JPEG or PNG, judged by their bytes, not their name.

export const STOCK_DOCUMENT_MAX_BYTES = 10_485_760;

export const stockDocumentTypes = ['application/pdf', 'image/jpeg', 'image/png'] as const;
export type StockDocumentType = (typeof stockDocumentTypes)[number];

const signatures: readonly { type: StockDocumentType; bytes: readonly number[] }[] = [
  { type: 'application/pdf', bytes: [0x25, 0x50, 0x44, 0x46, 0x2d] },
  { type: 'image/jpeg', bytes: [0xff, 0xd8, 0xff] },
  { type: 'image/png', bytes: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a] },
];

/** The type the content really has, from its first bytes; null for anything else. */
export function sniffStockDocumentType(head: Uint8Array): StockDocumentType | null {
  return signatures.find(({ bytes }) => bytes.every((byte, index) => head[index] === byte))?.type ?? null;
}

export type StockDocumentRefusal = 'DOCUMENT_EMPTY' | 'DOCUMENT_TOO_LARGE' | 'DOCUMENT_TYPE_NOT_ALLOWED';

/** Why a file cannot be attached, judged before sending on what the picker reports. */
export function stockDocumentRefusal(file: { size: number; type: string }): StockDocumentRefusal | null {
  if (file.size === 0) return 'DOCUMENT_EMPTY';
  if (file.size > STOCK_DOCUMENT_MAX_BYTES) return 'DOCUMENT_TOO_LARGE';
  return (stockDocumentTypes as readonly string[]).includes(file.type) ? null : 'DOCUMENT_TYPE_NOT_ALLOWED';
}
