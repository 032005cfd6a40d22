// The entry a link names (a sale or an entry id): selected in the list, fetched when the period
// does not hold it, and the period widened once to reach its day.
import { businessDayOf, entryTime, type JournalEntry } from '@tarvo/caisse-core';
import { useEffect, useRef } from 'react';
import type { PeriodValue } from '../list-view/period.ts';
import { shopTimeZone } from '../money';
import type { Route } from '../navigation/routes.ts';
import { ServiceAnswerError } from '../services/remote-call.ts';
import { currentToken } from '../services/stored-identity.ts';
import { claimsOf } from '../services/token-claims.ts';
import { useLinkedEntry, useLinkedSale } from './journal.api.ts';

/** The custom range that reaches `day` from the current one. */
export const widenedTo = (range: PeriodValue, day: string): PeriodValue | null =>
  day >= range.from && day <= range.to ? null : { preset: 'custom', from: day < range.from ? day : range.from, to: day > range.to ? day : range.to };

export function useLinkedSelection(route: Route, entries: readonly JournalEntry[], range: PeriodValue, widen: (range: PeriodValue) => void) {
  const saleId = typeof route.saleId === 'string' ? route.saleId : null;
  const entryId = typeof route.entryId === 'string' ? route.entryId : null;
  const loaded = saleId ? entries.find((entry) => entry.entry_type === 'sale' && entry.sale_id === saleId) : entryId ? entries.find((entry) => entry.id === entryId) : undefined;
  const sale = useLinkedSale(saleId && !loaded ? saleId : null);
  const entry = useLinkedEntry(entryId && !loaded ? entryId : null);
  const shop = claimsOf(currentToken()).establishmentId ?? null;
  const missing = saleId !== null && !loaded && sale.error instanceof ServiceAnswerError && sale.error.status === 404;
  const otherShop = missing || (saleId !== null && !loaded && sale.data !== undefined && sale.data.establishment_id !== shop);

  // Each id widens the period once: moving the period away afterwards is the user's choice.
  const applied = useRef(new Set<string>());
  const fetchedTime = otherShop ? null : (sale.data?.occurred_at ?? (entry.data ? entryTime(entry.data) : null));
  useEffect(() => {
    const id = saleId ?? entryId;
    if (!id || loaded || !fetchedTime || applied.current.has(id)) return;
    applied.current.add(id);
    const wider = widenedTo(range, businessDayOf(new Date(fetchedTime), shopTimeZone()));
    if (wider) widen(wider);
  }, [saleId, entryId, loaded, fetchedTime]);

  const receiptNumber = loaded?.sale_receipt_number ?? sale.data?.receipt_number ?? null;
  const linkedSale = saleId && !otherShop && receiptNumber ? { id: saleId, receiptNumber } : null;
  return { entry: loaded ?? null, fetchedEntry: entry.data ?? null, otherShop, missing, sale: linkedSale };
}
