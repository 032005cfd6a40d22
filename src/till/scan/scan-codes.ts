// What a scanned code is, and the article behind an article code.

import type { ProductRecord, ProductVariantRecord } from '@tarvo/caisse-core';
import { pathPart } from '../../catalogue/products.api.ts';
import { callService, ServiceAnswerError } from '../../services/remote-call.ts';

export type ScanKind = 'ticket' | 'appointment' | 'stored_value' | 'rental' | 'work_order' | 'article';

/** Recognises one kind of code; the list is tried in order and anything unrecognised is an article code. */
export interface ScanRecogniser {
  readonly kind: Exclude<ScanKind, 'article'>;
  matches(code: string): boolean;
}

const STORED_VALUE_ALPHABET = '23456789ABCDEFGHJKLMNPQRSTUVWXYZ';

/** A gift card or credit note: `CC-` or `AV-` then 12 characters without 0, 1, I or O, typed loosely. */
export function normaliseStoredValueCode(code: string): string {
  const compact = code.replace(/\s+/g, '').toUpperCase();
  const prefix = compact.slice(0, 3);
  return prefix + compact.slice(3).replace(/-/g, '');
}

export const storedValueRecogniser: ScanRecogniser = {
  kind: 'stored_value',
  matches(code) {
    const normalised = normaliseStoredValueCode(code);
    const body = normalised.slice(3);
    return (normalised.startsWith('CC-') || normalised.startsWith('AV-')) && body.length === 12 && [...body].every((char) => STORED_VALUE_ALPHABET.includes(char));
  },
};

export const workOrderRecogniser: ScanRecogniser = { kind: 'work_order', matches: (code) => /^ATL-\d{6,}$/i.test(code.trim()) };

/**
 * The kinds the till tells apart, in the order they are tried. Receipt scan-back codes, appointment
 * codes and rental-platform references join this list with the flows that read them.
 */
export const TILL_RECOGNISERS: readonly ScanRecogniser[] = [storedValueRecogniser, workOrderRecogniser];

export function classifyScan(code: string, recognisers: readonly ScanRecogniser[] = TILL_RECOGNISERS): ScanKind {
  return recognisers.find((recogniser) => recogniser.matches(code))?.kind ?? 'article';
}

export type BarcodeLookup =
  | { readonly kind: 'found'; readonly product: ProductRecord; readonly variant: ProductVariantRecord | null }
  | { readonly kind: 'unknown'; readonly code: string }
  | { readonly kind: 'failed'; readonly code: string };

const NOT_FOUND = ['BARCODE_NOT_FOUND', 'PRODUCT_NOT_FOUND'];

/**
 * The article (and size) carrying a barcode in a catalogue the service sent, as the service's own
 * lookup finds it among the shop's live articles and sizes; null unless exactly one carries it.
 */
export function findInCatalogue(catalogue: readonly ProductRecord[], code: string): Extract<BarcodeLookup, { kind: 'found' }> | null {
  const found: Extract<BarcodeLookup, { kind: 'found' }>[] = [];
  for (const product of catalogue) {
    if (product.archived_at !== null) continue;
    if (product.barcode === code) found.push({ kind: 'found', product, variant: null });
    for (const variant of product.variants) if (variant.barcode === code) found.push({ kind: 'found', product, variant });
  }
  return found.length === 1 ? found[0]! : null;
}

/**
 * The article (and size) of a barcode: from `known`, a catalogue nothing has changed since the
 * service sent it, where it holds the code; else from the service, the code encoded so it stays
 * one path segment.
 */
export async function lookupBarcode(code: string, known: readonly ProductRecord[] | null = null): Promise<BarcodeLookup> {
  const local = known && findInCatalogue(known, code);
  if (local) return local;
  try {
    const found = await callService<ProductRecord & { matched_variant_id?: string | null }>(`/products/barcode/${pathPart(code)}`);
    const { matched_variant_id: variantId, ...product } = found;
    const variant = variantId ? (product.variants.find((entry) => entry.id === variantId) ?? null) : null;
    return { kind: 'found', product, variant };
  } catch (error) {
    if (error instanceof ServiceAnswerError && error.status === 404 && NOT_FOUND.some((name) => error.message.includes(name))) return { kind: 'unknown', code };
    return { kind: 'failed', code };
  }
}
