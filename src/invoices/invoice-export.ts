import type { ComponentType } from 'react';

/**
 * The document export of the listed invoices (a ZIP of their PDFs), given the list's filter
 * without its paging and order. The exports area provides it; until then the screen offers none.
 */
export const InvoiceExportAction: ComponentType<{ filter: URLSearchParams }> | null = null;
