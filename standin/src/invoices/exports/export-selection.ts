// Which documents an export of the invoice list holds: the list's own filter, read by the list's
// own parser, without its paging and order.

import { z } from 'zod';
import type { Db } from '../../db/database.ts';
import { invoiceListOf, invoiceListQueryOf, type InvoiceListQuery, type ListedInvoice } from '../list.ts';
import { listedInvoicesOf } from '../listed.ts';
import { isTrainingShop } from '../store.ts';

/** The list's paging and order: an export holds every document the filter finds. */
const PAGING_FIELDS = ['limit', 'offset', 'sort', 'dir'];

/** The filter as the till sends it in a body: texts, numbers and lists, as its query would carry them. */
export const exportFilterBody = z.record(
  z.string(),
  z.union([z.string(), z.number(), z.boolean(), z.null(), z.array(z.union([z.string(), z.number()]))], { message: 'INVALID_INVOICE_QUERY' }),
  { message: 'INVALID_INVOICE_QUERY' },
);

/** A body's filter in the list's query form: lists joined with commas, empty values left out. */
export function filterQueryOf(body: z.infer<typeof exportFilterBody>): URLSearchParams {
  const query = new URLSearchParams();
  for (const [name, value] of Object.entries(body)) {
    const text = Array.isArray(value) ? value.join(',') : value === null ? '' : String(value);
    if (text !== '') query.set(name, text);
  }
  return query;
}

export interface ExportSelection {
  query: InvoiceListQuery;
  documents: ListedInvoice[];
  /** Whether the filter narrows the list beyond its period. */
  filtered: boolean;
}

const narrowed = (query: InvoiceListQuery) =>
  query.q !== '' || query.statuses.length > 0 || query.customer !== null || query.operator !== null || query.methods.length > 0 || query.origin !== null || query.source !== null;

export function exportSelectionOf(db: Db, establishmentId: string, now: Date, filter: URLSearchParams): ExportSelection {
  const listed = new URLSearchParams([...filter].filter(([name]) => !PAGING_FIELDS.includes(name)));
  const query = invoiceListQueryOf(listed);
  const { rows } = listedInvoicesOf(db, establishmentId, now);
  const all = invoiceListOf(rows, { ...query, sort: 'date', dir: 'asc', offset: 0, limit: rows.length }, isTrainingShop(db, establishmentId));
  return { query, documents: all.rows, filtered: narrowed(query) };
}
