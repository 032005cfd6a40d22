import { errorMessage, type CodeTable } from '../../errors/code-table.ts';
import { sharedErrorRows } from '../../errors/shared-errors.ts';
import type { EditorDraft } from './draft.ts';

// How a refused save reads: the text, its values, and the fields or rows it marks. Codes are
// found inside the message, first row winning; what follows the colon is the refusal's detail.

export interface SaveRefusal {
  key: string;
  params?: Record<string, string>;
  /** Field names, or `variant:<row key>` for variant rows. */
  marks: string[];
}

type Marker = (detail: string, draft: EditorDraft) => string[];

const CHANNEL_CODES = [
  'ARTICLE_NEEDS_A_CHANNEL', 'SALE_REQUIRES_CLASSIFICATION', 'RENTAL_REQUIRES_PLATFORM_LINK', 'RENTAL_AT_STOCK_SHOP_ONLY',
  'RENTAL_CATEGORY_REQUIRED', 'TARVO_CATEGORIES_UNAVAILABLE', 'SIZE_NEEDS_A_CHANNEL', 'RENTAL_REQUIRES_COUNTED_STOCK', 'RENTAL_UNIT_IN_REFURBISH',
] as const;

const PACK_CODES: readonly [code: string, key: string][] = [
  ['PACK_OPTION_PRICE_MODE_MISMATCH', 'product.pack_error_price_mode_mismatch'],
  ['PACK_OPTION_LISTED_TWICE', 'product.pack_error_option_twice'],
  ['PACK_SLOT_WITHOUT_OPTION', 'product.pack_error_slot_without_option'],
  ['PACK_WITHOUT_SLOT', 'product.pack_error_no_slot'],
  ['PACK_FIXED_PRICE_REQUIRED', 'product.pack_error_fixed_price_required'],
  ['PACK_OPTION_NOT_FOUND', 'product.pack_error_option_not_found'],
  ['PACK_OPTION_NOT_SELLABLE', 'product.pack_error_option_not_sellable'],
  ['PACK_SLOT_NAME_REQUIRED', 'product.pack_error_slot_name'],
  ['INVALID_PACK_SLOT_QUANTITY', 'product.pack_error_slot_quantity'],
  ['INVALID_PACK_EXTRA', 'product.pack_error_extra'],
  ['PACK_PRICE_BELOW_ECO_PART', 'product.pack_error_price_under_eco'],
  ['PACK_FIXED_PRICE_TOO_LOW', 'product.pack_error_price_too_low'],
];

/** The article field or variant rows that carry a barcode. */
const rowsWithCode: Marker = (code, draft) => [
  ...(draft.barcode.trim() === code ? ['barcode'] : []),
  ...draft.variants.filter((row) => row.barcode.trim() === code).map((row) => `variant:${row.key}`),
];

const repeatedLabelRows: Marker = (_, draft) => {
  const counts = new Map<string, number>();
  for (const row of draft.variants) counts.set(row.label.trim().toLowerCase(), (counts.get(row.label.trim().toLowerCase()) ?? 0) + 1);
  return draft.variants.filter((row) => row.label.trim() !== '' && counts.get(row.label.trim().toLowerCase())! > 1).map((row) => `variant:${row.key}`);
};

interface Row {
  code: string;
  key: string;
  param?: string;
  marks?: Marker;
}

const ROWS: readonly Row[] = [
  { code: 'REFERENCE_ALREADY_USED', key: 'product.error_reference_taken', param: 'name', marks: () => ['reference'] },
  ...CHANNEL_CODES.map((code) => ({ code, key: `product.channels.error_${code.toLowerCase()}`, marks: () => ['channels'] })),
  { code: 'SUPPLIERS_REQUIRE_SUPPLY_RIGHT', key: 'product.suppliers_error_right', marks: () => ['suppliers'] },
  { code: 'TRACKING_CANNOT_DISABLE_WITH_UNITS', key: 'product.error_tracking_has_units', marks: () => ['tracking'] },
  { code: 'TRACKED_ITEM_FNUCI_TAKEN', key: 'units.error_fnuci_taken', marks: () => ['units'] },
  { code: 'MARGIN_SCHEME_REQUIRES_TRACKING', key: 'product.error_margin_requires_tracking', marks: () => ['vatScheme'] },
  { code: 'VARIANT_LABEL_ALREADY_USED', key: 'product.error_variant_label_duplicate', marks: repeatedLabelRows },
  { code: 'VARIANT_HAS_STOCK', key: 'product.error_variant_has_stock', param: 'labels', marks: () => ['variants'] },
  { code: 'BARCODE_RESERVED_FOR_TICKETS', key: 'product.error_barcode_reserved', param: 'code', marks: rowsWithCode },
  { code: 'BARCODE_ALREADY_USED', key: 'product.error_barcode_duplicate', param: 'code', marks: rowsWithCode },
  ...PACK_CODES.map(([code, key]) => ({ code, key, marks: () => ['pack'] })),
  ...sharedErrorRows.map((row) => ({ code: row.code, key: row.key })),
];

/** The detail after the code's colon, trimmed. */
function detailAfter(message: string, code: string): string {
  const rest = message.slice(message.indexOf(code) + code.length);
  return rest.startsWith(':') ? rest.slice(1).trim() : '';
}

export function readSaveRefusal(error: unknown, draft: EditorDraft): SaveRefusal {
  const message = errorMessage(error);
  const row = ROWS.find((candidate) => message.includes(candidate.code));
  if (!row) return { key: 'product.error_message', marks: [] };
  const detail = detailAfter(message, row.code);
  return { key: row.key, ...(row.param ? { params: { [row.param]: detail } } : {}), marks: row.marks?.(detail, draft) ?? [] };
}

const table = (defaultKey: string, rows: readonly [code: string, key: string][]): CodeTable => ({
  match: 'contains',
  defaultKey,
  rows: rows.map(([code, key]) => ({ code, key })),
});

/** Refusals of the other article actions (delete, archive, favourite). */
export const articleActionErrors = table('product.error_message', [
  ['PRODUCT_PREVENT_DELETE_IF_TRACKED', 'product.error_has_units'],
  ['PRODUCT_ALREADY_SOLD', 'product.error_already_sold'],
  ['PRODUCT_HAS_HISTORY', 'product.error_has_history'],
  ['PRODUCT_IN_PACK', 'product.error_in_pack'],
  ['PRODUCT_HAS_STOCK', 'product.error_has_stock'],
  ['FAVORITE_LIMIT_REACHED', 'product.error_favorite_limit'],
]);

export const productDocumentErrors = table('product_documents.error_generic', [
  ['FILE_NOT_PDF', 'product_documents.error_not_pdf'],
  ['FILE_TOO_LARGE', 'product_documents.error_too_large'],
  ['FILE_EMPTY', 'product_documents.error_empty'],
  ['PRODUCT_DOCUMENT_LIMIT', 'product_documents.error_limit'],
  ['INVALID_PRODUCT_DOCUMENT_URL', 'product_documents.error_url'],
  ['INVALID_PRODUCT_DOCUMENT_LABEL', 'product_documents.error_label'],
  ['PRODUCT_NOT_FOUND', 'product_documents.error_product_gone'],
  ['DOCUMENT_NOT_FOUND', 'product_documents.error_gone'],
  ['DOCUMENT_ALREADY_DETACHED', 'product_documents.error_gone'],
]);
