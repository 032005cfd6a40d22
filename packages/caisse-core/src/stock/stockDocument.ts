// Justifying documents of stock records: PDF, JPEG or PNG (the service judges them by their bytes).

export const STOCK_DOCUMENT_MAX_BYTES = 10_485_760;

export const stockDocumentTypes = ['application/pdf', 'image/jpeg', 'image/png'] as const;
export type StockDocumentType = (typeof stockDocumentTypes)[number];

export type StockDocumentRefusal = 'DOCUMENT_EMPTY' | 'DOCUMENT_TOO_LARGE' | 'DOCUMENT_TYPE_NOT_ALLOWED';

/** Why a file cannot be attached, judged before sending on what the picker reports. */
export function stockDocumentRefusal(file: { size: number; type: string }): StockDocumentRefusal | null {
  if (file.size === 0) return 'DOCUMENT_EMPTY';
  if (file.size > STOCK_DOCUMENT_MAX_BYTES) return 'DOCUMENT_TOO_LARGE';
  return (stockDocumentTypes as readonly string[]).includes(file.type) ? null : 'DOCUMENT_TYPE_NOT_ALLOWED';
}
