import { keepPreviousData, useQuery } from '@tanstack/react-query';
import type { GlobalSearchReply } from '@tarvo/caisse-core';
import { useEffect, useState } from 'react';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { fetchGlobalSearch } from './search.api.ts';
import { planSearch, SEARCH_DEBOUNCE_MS } from './search-text.ts';

export type SearchState = 'idle' | 'refused' | 'searching' | 'error' | 'done';

export interface GlobalSearch {
  state: SearchState;
  /** The text the answer is for (trimmed and cut). */
  text: string;
  reply: GlobalSearchReply | null;
  /** The service's message, in the error state. */
  error: string | null;
}

const NO_REPLY: GlobalSearchReply = { hits: [], truncated: {} };

/** The typed text, 250 ms after the last key, asked of the service; previous hits stay while the next load. */
export function useGlobalSearch(typed: string, training: boolean): GlobalSearch {
  const { token } = useSession();
  const [settled, setSettled] = useState(typed);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(typed), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed]);
  const plan = planSearch(settled, training);
  const asking = plan.state === 'ask';
  const query = useQuery({
    queryKey: queryKey('globalSearch', token, plan.text),
    queryFn: () => fetchGlobalSearch(plan.text),
    enabled: asking && token !== null,
    placeholderData: keepPreviousData,
    retry: false,
  });
  if (plan.state !== 'ask') return { state: plan.state, text: plan.text, reply: null, error: null };
  if (query.isError) {
    const message = query.error.message;
    // The service refuses a document number in training too, whatever form it took.
    if (message.includes('TRAINING_DOCUMENT_NUMBER')) return { state: 'refused', text: plan.text, reply: null, error: null };
    return { state: 'error', text: plan.text, reply: null, error: message };
  }
  const reply = query.data ?? NO_REPLY;
  return { state: query.isFetching || query.isPending ? 'searching' : 'done', text: plan.text, reply, error: null };
}
