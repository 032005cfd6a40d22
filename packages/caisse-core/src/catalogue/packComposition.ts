import { z } from 'zod';

export const PACK_MAX_SLOTS = 20;
export const PACK_MAX_OPTIONS = 50;
export const PACK_SLOT_NAME_MAX = 80;

const option = z.object(
  {
    product_id: z.string({ error: 'PACK_OPTION_NOT_FOUND' }).min(1, { error: 'PACK_OPTION_NOT_FOUND' }),
    price_override_cents: z.number({ error: 'INVALID_PACK_PRICE_OVERRIDE' }).int({ error: 'INVALID_PACK_PRICE_OVERRIDE' }).nonnegative({ error: 'INVALID_PACK_PRICE_OVERRIDE' }).nullable().optional(),
    extra_cents: z.number({ error: 'INVALID_PACK_EXTRA' }).int({ error: 'INVALID_PACK_EXTRA' }).nullable().optional(),
  },
  { error: 'PACK_SLOT_WITHOUT_OPTION' },
);

const slot = z.object(
  {
    id: z.string({ error: 'INVALID_PACK_SLOT' }).min(1, { error: 'INVALID_PACK_SLOT' }).optional(),
    name: z.string({ error: 'PACK_SLOT_NAME_REQUIRED' }).trim().min(1, { error: 'PACK_SLOT_NAME_REQUIRED' }).max(PACK_SLOT_NAME_MAX, { error: 'PACK_SLOT_NAME_REQUIRED' }),
    quantity: z.number({ error: 'INVALID_PACK_SLOT_QUANTITY' }).int({ error: 'INVALID_PACK_SLOT_QUANTITY' }).min(1, { error: 'INVALID_PACK_SLOT_QUANTITY' }).max(99, { error: 'INVALID_PACK_SLOT_QUANTITY' }),
    options: z.array(option, { error: 'PACK_SLOT_WITHOUT_OPTION' }).min(1, { error: 'PACK_SLOT_WITHOUT_OPTION' }).max(PACK_MAX_OPTIONS, { error: 'PACK_SLOT_WITHOUT_OPTION' }),
  },
  { error: 'PACK_WITHOUT_SLOT' },
);

export type PackCompositionInput = z.infer<typeof packShape>;

const packShape = z.object(
  {
    pricing_mode: z.enum(['components', 'fixed'], { error: 'INVALID_PACK_PRICING_MODE' }),
    slots: z.array(slot, { error: 'PACK_WITHOUT_SLOT' }).min(1, { error: 'PACK_WITHOUT_SLOT' }).max(PACK_MAX_SLOTS, { error: 'PACK_WITHOUT_SLOT' }),
  },
  { error: 'PACK_COMPOSITION_REQUIRED' },
);

export interface PackRuleBreach {
  code: string;
  path: (string | number)[];
}

/**
 * The rules between a pack's slots and its pricing mode, once every field reads well: an article
 * once per slot; overrides belong to components mode and extras to fixed mode; a slot with a
 * single option is no choice, so it carries no extra.
 */
export function checkPackRules(pack: PackCompositionInput): PackRuleBreach | null {
  for (const [slotIndex, { options }] of pack.slots.entries()) {
    const seen = new Set<string>();
    for (const [optionIndex, entry] of options.entries()) {
      const path = ['slots', slotIndex, 'options', optionIndex];
      if (seen.has(entry.product_id)) return { code: 'PACK_OPTION_LISTED_TWICE', path: [...path, 'product_id'] };
      seen.add(entry.product_id);
      const extra = entry.extra_cents ?? 0;
      const hasOverride = entry.price_override_cents !== undefined && entry.price_override_cents !== null;
      if (pack.pricing_mode === 'fixed' && hasOverride) return { code: 'PACK_OPTION_PRICE_MODE_MISMATCH', path: [...path, 'price_override_cents'] };
      if (pack.pricing_mode === 'components' && extra !== 0) return { code: 'PACK_OPTION_PRICE_MODE_MISMATCH', path: [...path, 'extra_cents'] };
      if (options.length === 1 && extra !== 0) return { code: 'PACK_EXTRA_ON_FIXED_SLOT', path: [...path, 'extra_cents'] };
    }
  }
  return null;
}

export const packCompositionSchema = packShape.superRefine((pack, context) => {
  const breach = checkPackRules(pack);
  if (breach) context.addIssue({ code: 'custom', message: breach.code, path: breach.path });
});
