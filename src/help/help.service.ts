import { helpArticleSchema, helpIndexSchema, type HelpArticle, type HelpAskAnswer, type HelpAskOutcome, type HelpIndex } from '@tarvo/caisse-core';
import { queryOptions } from '@tanstack/react-query';
import { callService, ServiceAnswerError } from '../services/remote-call.ts';
import { queryKey } from '../services/query-keys.ts';
import { storedHelpIndex, storeHelpIndex } from './help-index-store.ts';

const THIRTY_MINUTES_MS = 30 * 60_000;
const INDEX_RETRY_DELAY_MS = 500;

// The service writes the articles in the interface's language, not only in the account's.
const languageHeader = (language: string) => ({ 'Accept-Language': language });

/**
 * The index: asked with the kept version, a 304 keeps what is kept, and each answer is kept for
 * the next opening.
 */
export async function fetchHelpIndex(language: string): Promise<HelpIndex> {
  const kept = storedHelpIndex();
  try {
    const answer = await callService<unknown>('/help/index', { headers: { ...languageHeader(language), ...(kept ? { 'If-None-Match': `"${kept.version}"` } : {}) } });
    const index = helpIndexSchema.parse(answer);
    storeHelpIndex(index);
    return index;
  } catch (error) {
    if (kept && error instanceof ServiceAnswerError && error.status === 304) return kept;
    throw error;
  }
}

/**
 * Starts from the kept index as data of time zero: shown at once, and refetched at once since it is
 * older than any stale time.
 */
export const helpIndexQuery = (token: string | null, language: string) =>
  queryOptions({
    queryKey: queryKey('helpIndex', token, language),
    queryFn: () => fetchHelpIndex(language),
    initialData: () => storedHelpIndex() ?? undefined,
    initialDataUpdatedAt: 0,
    staleTime: THIRTY_MINUTES_MS,
    retry: 1,
    retryDelay: INDEX_RETRY_DELAY_MS,
    enabled: token !== null,
  });

export const helpArticleQuery = (token: string | null, language: string, ref: string) =>
  queryOptions({
    queryKey: queryKey('helpArticle', token, language, ref),
    queryFn: async (): Promise<HelpArticle> =>
      helpArticleSchema.parse(await callService<unknown>(`/help/articles/${encodeURIComponent(ref)}`, { headers: languageHeader(language) })),
    staleTime: THIRTY_MINUTES_MS,
    gcTime: THIRTY_MINUTES_MS,
    enabled: token !== null,
  });

export const askHelp = (question: string, language: string) => callService<HelpAskAnswer>('/help/ask', { body: { question }, headers: languageHeader(language) });

/** Reported for the service's own count; a failure changes nothing for the user. */
export function reportHelpOutcome(askId: string, outcome: HelpAskOutcome): void {
  callService(`/help/ask/${encodeURIComponent(askId)}/outcome`, { body: { outcome } }).catch(() => undefined);
}
