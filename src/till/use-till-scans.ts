import { classifyScan, type ProductRecord, type ProductVariantRecord, type ScanKind } from '@tarvo/caisse-core';
import { useEffect, useRef, useState } from 'react';
import { lookupBarcode } from './scan/scan-codes.ts';
import { listenForScans } from './scan/scan-reader.ts';

export const SCAN_MESSAGE_MS = 3_000;

export type ScanMessage =
  | { readonly kind: 'unknown'; readonly code: string }
  | { readonly kind: 'failed' }
  | { readonly kind: 'elsewhere'; readonly scan: Exclude<ScanKind, 'article'> }
  /** A text of the flow a code was handed to (a receipt's return). */
  | { readonly kind: 'text'; readonly key: string };

export interface TillScanHandlers {
  /** While true, a scan goes to `onRefused` instead of the ticket. */
  readonly refusing: boolean;
  readonly onRefused: (code: string) => void;
  readonly onArticle: (product: ProductRecord, variant: ProductVariantRecord | null) => void;
  /** The catalogue in the till when nothing can have changed it since the service sent it, else null. */
  readonly unchangedCatalogue: () => readonly ProductRecord[] | null;
  /** Takes a credit-note or gift-card code while the payment is open; otherwise the code is for the payment. */
  readonly onStoredValue: ((code: string) => void) | null;
  /** Takes a receipt's code to return that sale; null for a user who may not refund. */
  readonly onTicket: ((code: string) => Promise<string | null>) | null;
}

/** A receipt number typed as the service gives it or as the scan-back code names it. */
const TYPED_RECEIPT = /^(?:T|RCT)-\d{1,12}$/i;

/**
 * The till's scans: each code is classified, article codes are looked up, and only the latest
 * lookup counts. Codes typed in the scan field come through `submit`.
 */
export function useTillScans(handlers: TillScanHandlers) {
  const [message, setMessage] = useState<ScanMessage | null>(null);
  const latest = useRef(0);
  const current = useRef(handlers);
  current.current = handlers;

  const show = (next: ScanMessage) => setMessage(next);
  useEffect(() => {
    if (!message) return;
    const timer = setTimeout(() => setMessage(null), SCAN_MESSAGE_MS);
    return () => clearTimeout(timer);
  }, [message]);

  const submit = async (raw: string) => {
    const code = raw.trim();
    if (code === '') return;
    if (current.current.refusing) return current.current.onRefused(code);
    const kind = TYPED_RECEIPT.test(code) ? 'ticket' : classifyScan(code);
    const storedValue = current.current.onStoredValue;
    if (kind === 'stored_value' && storedValue) return storedValue(code);
    if (kind === 'ticket') {
      const onTicket = current.current.onTicket;
      if (!onTicket) return show({ kind: 'text', key: 'return.lookup_forbidden' });
      const ticket = ++latest.current;
      const said = await onTicket(code);
      if (ticket !== latest.current) return;
      return said ? show({ kind: 'text', key: said }) : setMessage(null);
    }
    // The flows that take these codes at the till are not part of this screen yet.
    if (kind !== 'article') return show({ kind: 'elsewhere', scan: kind });
    const ticket = ++latest.current;
    const found = await lookupBarcode(code, current.current.unchangedCatalogue());
    if (ticket !== latest.current) return;
    if (found.kind === 'found') {
      setMessage(null);
      current.current.onArticle(found.product, found.variant);
    } else show(found.kind === 'unknown' ? { kind: 'unknown', code } : { kind: 'failed' });
  };
  const submitRef = useRef(submit);
  submitRef.current = submit;

  useEffect(() => listenForScans((code) => void submitRef.current(code)), []);
  return { message, submit, dismiss: () => setMessage(null) };
}
