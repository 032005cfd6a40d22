// What the segment screens read and write on the service.

import { useQuery, type QueryClient } from '@tanstack/react-query';
import type { SegmentChannel, SegmentPreview, SegmentRecord, UnavailableCondition } from '@tarvo/caisse-core';
import { pathPart } from '../catalogue/products.api.ts';
import { queryKey } from '../services/query-keys.ts';
import { callService, ServiceAnswerError } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { exportedFile } from '../stock/stock.api.ts';

export type SavedSegment = SegmentRecord & { readonly unavailable?: readonly UnavailableCondition[] };

/** The service cannot evaluate a condition of the rule: the list says which. */
export class SegmentUnavailableError extends Error {
  constructor(readonly unavailable: readonly UnavailableCondition[]) {
    super('SEGMENT_CONDITION_UNAVAILABLE');
    this.name = 'SegmentUnavailableError';
  }
}

/** A call whose 409 `SEGMENT_CONDITION_UNAVAILABLE` becomes a `SegmentUnavailableError`; other failures keep the body's text. */
async function segmentCall<T>(run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (error) {
    if (error instanceof ServiceAnswerError && error.status === 409 && error.message.startsWith('SEGMENT_CONDITION_UNAVAILABLE')) {
      throw new SegmentUnavailableError(Array.isArray(error.body.unavailable) ? (error.body.unavailable as UnavailableCondition[]) : []);
    }
    throw error;
  }
}

const BASE = '/customer-segments';

export function useSegments(enabled = true) {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('customerSegments', token), enabled: enabled && token !== null, queryFn: () => callService<{ items: SavedSegment[] }>(BASE) });
}

export function useSegmentCounts() {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('customerSegmentCounts', token), enabled: token !== null, queryFn: () => callService<{ counts: Record<string, number | null> }>(`${BASE}/counts`) });
}

export function useSegment(id: string | null) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('customerSegment', token, id),
    enabled: token !== null && id !== null,
    retry: false,
    queryFn: () => callService<SavedSegment>(`${BASE}/${pathPart(id!)}`),
  });
}

export const previewSegment = (definition: unknown, includeExisting: boolean) =>
  segmentCall(() => callService<SegmentPreview>(`${BASE}/preview`, { body: { definition, include_existing_customers: includeExisting } }));

export interface SegmentBody {
  readonly name: string;
  readonly definition: unknown;
}

export const createSegment = (body: SegmentBody) => callService<SavedSegment>(BASE, { body });
export const replaceSegment = (id: string, body: SegmentBody) => callService<SavedSegment>(`${BASE}/${pathPart(id)}`, { method: 'PUT', body });
export const deleteSegment = (id: string) => callService<void>(`${BASE}/${pathPart(id)}`, { method: 'DELETE' });

/** A contact list: a saved segment by its id, a draft by its rule. */
export function segmentContacts(channel: SegmentChannel, includeExisting: boolean, source: { segmentId: string } | { definition: unknown }) {
  const body = { channel, include_existing_customers: includeExisting, ...('segmentId' in source ? { segment_id: source.segmentId } : { definition: source.definition }) };
  return segmentCall(() =>
    exportedFile(`${BASE}/export`, `liste-${channel}.csv`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) }),
  );
}

/** After a write: the segments, their counts and the customer lists filtered by one are read again. */
export const refreshSegments = (client: QueryClient) => client.invalidateQueries({ queryKey: ['customers'] });
