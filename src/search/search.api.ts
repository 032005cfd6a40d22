import type { GlobalSearchReply } from '@tarvo/caisse-core';
import { callService } from '../services/remote-call.ts';
import { readSearchReply } from './search-hits.ts';

export const fetchGlobalSearch = async (text: string): Promise<GlobalSearchReply> =>
  readSearchReply(await callService<unknown>(`/search?q=${encodeURIComponent(text)}`));
