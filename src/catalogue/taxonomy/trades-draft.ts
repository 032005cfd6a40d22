import { isTrade, TRADES, type Trade } from '@tarvo/caisse-core';
import { readStoredJson, removeStored, writeStored } from '../../services/web-storage.ts';

/** The trades being edited stay among the settings drafts until saved or discarded. */
export const TRADES_DRAFT_KEY = 'trades.draft';

export function readTradesDraft(): Trade[] | null {
  const stored = readStoredJson('session', TRADES_DRAFT_KEY);
  return Array.isArray(stored) ? stored.filter(isTrade) : null;
}

export function writeTradesDraft(trades: readonly Trade[]): void {
  writeStored('session', TRADES_DRAFT_KEY, JSON.stringify(trades));
}

export const clearTradesDraft = () => removeStored('session', TRADES_DRAFT_KEY);

/** Ticks or unticks a trade, keeping the list in the trades' own order. */
export function toggledTrade(selection: readonly Trade[], trade: Trade): Trade[] {
  const next = new Set(selection);
  if (next.has(trade)) next.delete(trade);
  else next.add(trade);
  return TRADES.filter((candidate) => next.has(candidate));
}

export const sameTrades = (a: readonly Trade[], b: readonly Trade[]) => a.length === b.length && a.every((trade) => b.includes(trade));

export const TRADES_ERRORS = {
  match: 'contains',
  rows: [
    { code: 'TRADES_REQUIRED', key: 'trades.error_required' },
    { code: 'PERMISSION_DENIED', key: 'trades.error_owner' },
  ],
  defaultKey: 'trades.error_generic',
} as const;
