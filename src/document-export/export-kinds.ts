import type { PermissionFlag } from '../permissions/permissions.ts';

// The document lists whose documents can be exported as one ZIP archive, each with its endpoint,
// the right that shows its button, and its texts (all under `document_export.`).

export type DocumentExportKind = 'invoices' | 'quotes' | 'supplier_invoices' | 'supply_documents';

export interface DocumentExportKindSpec {
  /** The exports' path on the service for the shop. */
  base: (shopPath: string) => string;
  permission: PermissionFlag;
  /** The list's paging and order stay behind; the supply lists send their filter whole. */
  dropsPaging: boolean;
  button: string;
  title: string;
  subtitle: string;
  contents: string;
  privacy: string;
  /** How a ready job's count reads: `{{formatted}}` documents. */
  count: string;
  /** A ready job's warning when some documents are missing: `{{formatted}}` of them. */
  skipped: string;
}

const shopList = (list: string) => (shopPath: string) => `/establishments/${shopPath}/${list}/exports`;

const SHOP_DOCUMENTS = { dropsPaging: true, button: 'document_export.button', contents: 'document_export.contents_hint', privacy: 'document_export.privacy', count: 'document_export.row_pdfs' } as const;
const SUPPLY_DOCUMENTS = {
  permission: 'can_manage_supply',
  dropsPaging: false,
  button: 'document_export.button_supply',
  contents: 'document_export.contents_hint_supply',
  privacy: 'document_export.privacy_supply',
  count: 'document_export.row_files',
} as const;

export const DOCUMENT_EXPORT_KINDS: Readonly<Record<DocumentExportKind, DocumentExportKindSpec>> = {
  invoices: {
    ...SHOP_DOCUMENTS,
    base: shopList('invoices'),
    permission: 'can_issue_invoice',
    title: 'document_export.title_invoices',
    subtitle: 'document_export.subtitle_invoices',
    skipped: 'document_export.row_skipped_invoices',
  },
  quotes: {
    ...SHOP_DOCUMENTS,
    base: shopList('quotes'),
    permission: 'can_manage_quotes',
    title: 'document_export.title_quotes',
    subtitle: 'document_export.subtitle_quotes',
    skipped: 'document_export.row_skipped_quotes',
  },
  supplier_invoices: {
    ...SUPPLY_DOCUMENTS,
    base: () => '/supplier-invoices/exports',
    title: 'document_export.title_supplier_invoices',
    subtitle: 'document_export.subtitle_supplier_invoices',
    skipped: 'document_export.row_skipped_supplier_invoices',
  },
  supply_documents: {
    ...SUPPLY_DOCUMENTS,
    base: () => '/supply-documents/exports',
    title: 'document_export.title_supply_documents',
    subtitle: 'document_export.subtitle_supply_documents',
    skipped: 'document_export.row_skipped_supply_documents',
  },
};
