import type { CodeRow } from '../errors/code-table.ts';

/** Refusals of a justifying document, whichever record it is attached to. */
export const documentRefusalRows: readonly CodeRow[] = [
  { code: 'DOCUMENT_TYPE_NOT_ALLOWED', key: 'stock_movement.document_type' },
  { code: 'DOCUMENT_TOO_LARGE', key: 'stock_movement.document_too_large' },
  { code: 'DOCUMENT_EMPTY', key: 'stock_movement.document_empty' },
  { code: 'PAYLOAD_TOO_LARGE', key: 'stock_movement.document_too_large' },
];
