import { useQuery, type QueryClient, type QueryKey } from '@tanstack/react-query';
import { pathPart } from '../catalogue/products.api.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService, ServiceAnswerError, type CallOptions } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { claimsOf } from '../services/token-claims.ts';
import { exportBody, exportQuery, type ExportFilter } from './export-filter.ts';
import { DOCUMENT_EXPORT_KINDS, type DocumentExportKind } from './export-kinds.ts';

export interface ExportPreview {
  count: number;
  max: number;
  over_cap: boolean;
}

export type ExportJobStatus = 'pending' | 'ready' | 'failed' | 'expired';

export interface ExportJob {
  id: string;
  status: ExportJobStatus;
  created_at: string;
  expires_at: string | null;
  from?: string | null;
  to?: string | null;
  filtered: boolean;
  included_count: number;
  skipped_count: number;
}

export interface ExportJobPage {
  rows: ExportJob[];
  total: number;
  page: number;
  page_size: number;
}

export const EXPORT_PAGE_SIZE = 10;
/** How often the jobs are asked for again while one is being prepared. */
export const EXPORT_POLL_MS = 3_000;
/** A job pending longer than this is taken as stuck: it no longer keeps the list asking. */
export const EXPORT_POLL_WINDOW_MS = 30 * 60_000;

/** Whether the page is to be asked for again, and when: while a job younger than the window is pending. */
export function exportPollInterval(rows: readonly ExportJob[], now: number): number | false {
  return rows.some((row) => row.status === 'pending' && now - Date.parse(row.created_at) < EXPORT_POLL_WINDOW_MS) ? EXPORT_POLL_MS : false;
}

/** A call whose refusal reads as the service's message, or as the operation and the status when it gave none. */
async function exportCall<T>(operation: string, path: string, options?: CallOptions): Promise<T> {
  try {
    return await callService<T>(path, options);
  } catch (error) {
    if (error instanceof ServiceAnswerError && typeof error.body.message !== 'string') throw new Error(`${operation}: ${error.status}`);
    throw error;
  }
}

/** The exports' path of the kind for the signed-in shop; null before a shop is known. */
export function useExportBase(kind: DocumentExportKind): string | null {
  const { token } = useSession();
  const shop = claimsOf(token).establishmentId;
  return shop ? DOCUMENT_EXPORT_KINDS[kind].base(pathPart(shop)) : null;
}

export function useExportPreview(kind: DocumentExportKind, base: string | null, filter: ExportFilter) {
  const { token } = useSession();
  const query = exportQuery(filter, DOCUMENT_EXPORT_KINDS[kind].dropsPaging).toString();
  return useQuery({
    queryKey: queryKey('documentExportPreview', token, kind, query),
    enabled: base !== null,
    queryFn: () => exportCall<ExportPreview>('previewDocumentExport', `${base}/preview?${query}`),
  });
}

export const exportPagesKey = (token: string | null, kind: DocumentExportKind): QueryKey => queryKey('documentExportPages', token, kind);

export function useExportJobs(kind: DocumentExportKind, base: string | null, page: number) {
  const { token } = useSession();
  return useQuery({
    queryKey: [...exportPagesKey(token, kind), page],
    enabled: base !== null,
    queryFn: () => exportCall<ExportJobPage>('listDocumentExports', `${base}?page=${page}&page_size=${EXPORT_PAGE_SIZE}`),
    placeholderData: (previous) => previous,
    refetchInterval: (current) => exportPollInterval(current.state.data?.rows ?? [], Date.now()),
  });
}

export const createDocumentExport = (kind: DocumentExportKind, base: string, filter: ExportFilter) =>
  exportCall<ExportJob>('createDocumentExport', base, { method: 'POST', body: exportBody(filter, DOCUMENT_EXPORT_KINDS[kind].dropsPaging) });

export const documentExportDownload = (base: string, id: string) => exportCall<{ url: string; filename: string }>('getDocumentExportDownload', `${base}/${pathPart(id)}/download`);

/**
 * A new job at the top of page 1 (ten rows at most; the total grows unless it was listed), and
 * the kind's other pages asked for again.
 */
export async function showCreatedJob(client: QueryClient, pagesKey: QueryKey, job: ExportJob): Promise<void> {
  client.setQueryData<ExportJobPage>([...pagesKey, 1], (current) => {
    // Page 1 not fetched yet: it is fetched as it is shown, the new job with it.
    if (!current) return current;
    const listed = current.rows.some((row) => row.id === job.id);
    return { ...current, rows: [job, ...current.rows.filter((row) => row.id !== job.id)].slice(0, EXPORT_PAGE_SIZE), total: listed ? current.total : current.total + 1 };
  });
  await client.invalidateQueries({ queryKey: pagesKey, predicate: (query) => query.queryKey[pagesKey.length] !== 1 });
}
