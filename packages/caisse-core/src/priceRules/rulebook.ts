// The active rulebook as the service hands it out: compiled current versions, the shop's business
// day, the reference prices of announced offers, and when the book next changes by itself.

import type { CompiledPriceRuleVersion } from './compile.ts';
import type { ReferenceLookup } from './evaluate.ts';

export interface PriceRuleReference {
  readonly product_id: string;
  readonly variant_id: string | null;
  readonly version_id: string;
  readonly reference_unit_ttc_cents: number;
}

export interface PriceRulebook {
  readonly versions: readonly CompiledPriceRuleVersion[];
  readonly business_day: string;
  readonly references: readonly PriceRuleReference[];
  readonly server_time: string;
  readonly next_change_at: string | null;
}

const referenceKey = (productId: string | null, variantId: string | null, versionId: string) => `${productId ?? ''}\u0000${variantId ?? ''}\u0000${versionId}`;

const lookups = new WeakMap<readonly PriceRuleReference[], ReferenceLookup>();

/** The rulebook's references as a lookup; a variant without its own row takes its article's. */
export function referenceLookupOf(references: readonly PriceRuleReference[]): ReferenceLookup {
  let lookup = lookups.get(references);
  if (!lookup) {
    const byKey = new Map(references.map((row) => [referenceKey(row.product_id, row.variant_id, row.version_id), row.reference_unit_ttc_cents]));
    lookup = (productId, variantId, versionId) =>
      byKey.get(referenceKey(productId, variantId, versionId)) ?? (variantId === null ? null : (byKey.get(referenceKey(productId, null, versionId)) ?? null));
    lookups.set(references, lookup);
  }
  return lookup;
}
