// A list's filter as an export sends it: as a query for the count, as a JSON body for the job.

/** One filter value: a text, a number, a flag, a day or instant, or a list of them. */
export type ExportFilterValue = string | number | boolean | Date | null | undefined | readonly (string | number | Date)[];
export type ExportFilter = Readonly<Record<string, ExportFilterValue>>;

const PAGING_FIELDS = ['limit', 'offset', 'sort', 'dir'];

/** The fields whose value narrows the list beyond its period. */
const NARROWING_FIELDS = ['q', 'search', 'status', 'customer', 'operator', 'method', 'origin', 'source', 'supplier', 'type', 'without_document', 'without_invoice'];

const textOf = (value: string | number | Date) => (value instanceof Date ? value.toISOString() : String(value));

/** Each field as the query writes it (lists joined with commas, dates as instants); empty values left out. */
function filterEntries(filter: ExportFilter, dropsPaging: boolean): [string, string][] {
  const entries: [string, string][] = [];
  for (const [name, value] of Object.entries(filter)) {
    if (dropsPaging && PAGING_FIELDS.includes(name)) continue;
    if (value === null || value === undefined) continue;
    const text = Array.isArray(value) ? (value as readonly (string | number | Date)[]).map(textOf).filter(Boolean).join(',') : textOf(value as string | number | Date);
    if (text !== '') entries.push([name, text]);
  }
  return entries;
}

export const exportQuery = (filter: ExportFilter, dropsPaging: boolean): URLSearchParams => new URLSearchParams(filterEntries(filter, dropsPaging));

/** The filter as the job's body: the same fields as the query, lists kept as lists. */
export function exportBody(filter: ExportFilter, dropsPaging: boolean): Record<string, string | number | boolean | string[]> {
  const kept = new Set(filterEntries(filter, dropsPaging).map(([name]) => name));
  const body: Record<string, string | number | boolean | string[]> = {};
  for (const [name, value] of Object.entries(filter)) {
    if (!kept.has(name)) continue;
    if (Array.isArray(value)) body[name] = (value as readonly (string | number | Date)[]).map(textOf).filter(Boolean);
    else body[name] = value instanceof Date ? value.toISOString() : (value as string | number | boolean);
  }
  return body;
}

/** Whether the filter narrows the list: a search, a status, a person, a method… or a scope other than all. */
export function isNarrowed(filter: ExportFilter): boolean {
  if (typeof filter.scope === 'string' && filter.scope !== '' && filter.scope !== 'all') return true;
  const present = new Set(filterEntries(filter, true).map(([name]) => name));
  return NARROWING_FIELDS.some((name) => present.has(name) && filter[name] !== false);
}

/** A list's service query (`URLSearchParams`) as a filter: comma lists read back as lists. */
export function filterOfQuery(query: URLSearchParams, listFields: readonly string[]): ExportFilter {
  const filter: Record<string, ExportFilterValue> = {};
  for (const [name, value] of query) filter[name] = listFields.includes(name) ? value.split(',').filter(Boolean) : value;
  return filter;
}
