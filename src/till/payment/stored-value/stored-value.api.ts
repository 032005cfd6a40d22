// Looking a credit-note or gift-card code up: found, unknown, slowed down, or not answered.

import { normaliseStoredValueCode } from '@tarvo/caisse-core';
import { pathPart } from '../../../catalogue/products.api.ts';
import { callService, ServiceAnswerError } from '../../../services/remote-call.ts';
import type { StoredValueRecord } from './stored-value-rules.ts';

export type StoredValueLookup =
  | { readonly kind: 'found'; readonly record: StoredValueRecord }
  | { readonly kind: 'unknown' }
  | { readonly kind: 'failed'; readonly code: 'CREDIT_NOTE_LOOKUP_RATE_LIMITED' | 'STORED_VALUE_LOOKUP_FAILED' };

/** The code goes normalised and percent-encoded, one path segment whatever was typed. */
export async function lookupStoredValue(code: string): Promise<StoredValueLookup> {
  try {
    const record = await callService<StoredValueRecord>(`/stored-value/by-code/${pathPart(normaliseStoredValueCode(code))}`);
    return { kind: 'found', record };
  } catch (error) {
    if (error instanceof ServiceAnswerError && error.status === 404) return { kind: 'unknown' };
    if (error instanceof ServiceAnswerError && error.status === 429) return { kind: 'failed', code: 'CREDIT_NOTE_LOOKUP_RATE_LIMITED' };
    return { kind: 'failed', code: 'STORED_VALUE_LOOKUP_FAILED' };
  }
}
