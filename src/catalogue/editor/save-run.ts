import type { ProductRecord, ProductType } from '@tarvo/caisse-core';
import type { SavePlan, VariantBody } from './save-body.ts';

// Stores a planned save: the article, its variants, the tracking that waits for them, then the
// follow-up steps (photo, documents). The session outlives one attempt: after a partial failure
// a new press updates the article already created and reruns only what did not succeed.

export interface ProductWriter {
  create(body: Record<string, unknown>): Promise<ProductRecord>;
  update(id: string, body: Record<string, unknown>): Promise<ProductRecord>;
  putVariants(id: string, variants: VariantBody[]): Promise<ProductRecord>;
  /** Drops the article's cached detail and refreshes the catalogue. */
  refresh(id: string): void;
}

/** A follow-up step run once the article exists, remembered by what it sends. */
export interface Persister {
  /** A file's name, size and date, or the barcode: the same signature is not sent twice. */
  signature: string;
  /** The translation key shown when it fails. */
  failureKey: string;
  run(productId: string): Promise<void>;
}

export interface SaveSession {
  /** The article this editor created in an earlier, partly failed attempt. */
  createdId: string | null;
  succeeded: Set<string>;
}

export const newSaveSession = (): SaveSession => ({ createdId: null, succeeded: new Set() });

export type SaveOutcome =
  | { kind: 'saved'; id: string }
  /** The article is stored but some follow-up steps failed; their texts in order, without repeats. */
  | { kind: 'partly_saved'; id: string; failureKeys: string[] }
  | { kind: 'refused'; error: unknown };

export async function runSave(
  plan: SavePlan,
  options: { type: ProductType; savedId: string | null; session: SaveSession; writer: ProductWriter; persisters: readonly Persister[] },
): Promise<SaveOutcome> {
  const { session, writer } = options;
  let id = options.savedId ?? session.createdId;
  try {
    if (id) await writer.update(id, plan.body);
    else {
      id = (await writer.create({ ...plan.body, type: options.type })).id;
      session.createdId = id;
    }
    if (plan.variants) {
      const stored = await writer.putVariants(id, plan.variants);
      if (plan.afterVariants) {
        await writer.update(id, { ...plan.afterVariants, ...unitsWithVariantIds(plan.afterVariants, stored) });
      }
    }
  } catch (error) {
    if (id) writer.refresh(id);
    return { kind: 'refused', error };
  }
  writer.refresh(id);

  const failureKeys: string[] = [];
  for (const persister of options.persisters) {
    if (session.succeeded.has(persister.signature)) continue;
    try {
      await persister.run(id);
      session.succeeded.add(persister.signature);
    } catch {
      if (!failureKeys.includes(persister.failureKey)) failureKeys.push(persister.failureKey);
    }
  }
  return failureKeys.length > 0 ? { kind: 'partly_saved', id, failureKeys } : { kind: 'saved', id };
}

/** Units staged by variant label get the id of the stored variant of that label. */
function unitsWithVariantIds(after: Record<string, unknown>, stored: ProductRecord): Record<string, unknown> {
  const units = after.initial_units as { variant_label?: string }[] | undefined;
  if (!units) return {};
  const byLabel = new Map(stored.variants.map((variant) => [variant.label, variant.id]));
  return {
    initial_units: units.map(({ variant_label, ...unit }) => ({ ...unit, ...(variant_label && byLabel.has(variant_label) ? { variant_id: byLabel.get(variant_label) } : {}) })),
  };
}
