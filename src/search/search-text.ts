import { isFiscalDocumentNumber, SEARCH_QUERY_MAX, SEARCH_QUERY_MIN } from '@tarvo/caisse-core';

export const SEARCH_DEBOUNCE_MS = 250;

/** What a typed text asks for: nothing yet, a refusal, or the service with this text. */
export type SearchPlan = { state: 'idle'; text: string } | { state: 'refused'; text: string } | { state: 'ask'; text: string };

/**
 * The text the service is asked with: trimmed and cut to 100 characters, sent from 2 characters on.
 * In training a fiscal document number is refused here: the training twin holds no real document.
 */
export function planSearch(typed: string, training: boolean): SearchPlan {
  const text = typed.trim().slice(0, SEARCH_QUERY_MAX).trimEnd();
  if (text.length < SEARCH_QUERY_MIN) return { state: 'idle', text };
  if (training && isFiscalDocumentNumber(text)) return { state: 'refused', text };
  return { state: 'ask', text };
}
