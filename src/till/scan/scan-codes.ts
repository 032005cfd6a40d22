// The article behind an article code; what a scanned code is comes from the shared core.

import type { ProductRecord, ProductVariantRecord } from '@tarvo/caisse-core';
import { pathPart } from '../../catalogue/products.api.ts';
import { callService, ServiceAnswerError } from '../../services/remote-call.ts';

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
