import { createElement, type ComponentType } from 'react';
import { DocumentExportButton } from '../document-export/DocumentExportButton';
import { filterOfQuery } from '../document-export/export-filter.ts';

/** The list query's fields that hold several values, comma-joined. */
const LIST_FIELDS = ['status', 'method'];

/**
 * The document export of the listed invoices (a ZIP of their PDFs), given the list's filter
 * without its paging and order.
 */
export const InvoiceExportAction: ComponentType<{ filter: URLSearchParams }> | null = ({ filter }) =>
  createElement(DocumentExportButton, { kind: 'invoices', filter: filterOfQuery(filter, LIST_FIELDS) });
