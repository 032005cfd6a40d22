import { z } from 'zod';

export const MAX_VARIANTS = 200;

/** A label as two labels are compared: trimmed, without regard to case. */
export const labelKey = (label: string) => label.trim().toLocaleLowerCase('fr');

export const variantInputSchema = z.object(
  {
    id: z.uuid({ error: 'VARIANT_NOT_FOUND' }).optional(),
    label: z.string({ error: 'VARIANT_LABEL_REQUIRED' }).trim().min(1, { error: 'VARIANT_LABEL_REQUIRED' }),
    barcode: z.string({ error: 'INVALID_BARCODE' }).trim().min(1, { error: 'INVALID_BARCODE' }).nullable().optional(),
    stock_qty: z.number({ error: 'INVALID_STOCK_QTY' }).int({ error: 'INVALID_STOCK_QTY' }).nonnegative({ error: 'INVALID_STOCK_QTY' }).nullable().optional(),
    price_cents: z.number({ error: 'INVALID_PRICE' }).int({ error: 'INVALID_PRICE' }).nonnegative({ error: 'INVALID_PRICE' }).nullable().optional(),
    labour_minutes: z.number({ error: 'INVALID_LABOUR_MINUTES' }).int({ error: 'INVALID_LABOUR_MINUTES' }).min(1, { error: 'INVALID_LABOUR_MINUTES' }).max(1440, { error: 'INVALID_LABOUR_MINUTES' }).nullable().optional(),
  },
  { error: 'INVALID_VARIANTS' },
);
export type VariantInput = z.infer<typeof variantInputSchema>;

/** Labels that occur more than once (as typed first), in order of first repeat. */
export function repeatedLabels(labels: readonly string[]): string[] {
  const seen = new Set<string>();
  const repeated: string[] = [];
  for (const label of labels) {
    const key = labelKey(label);
    if (seen.has(key) && !repeated.some((other) => labelKey(other) === key)) repeated.push(label.trim());
    seen.add(key);
  }
  return repeated;
}

/** Body of PUT /products/{id}/variants: the whole live list; a variant left out is archived. */
export const variantListSchema = z.object(
  {
    variants: z
      .array(variantInputSchema, { error: 'INVALID_VARIANTS' })
      .max(MAX_VARIANTS, { error: 'INVALID_VARIANTS' })
      .superRefine((variants, context) => {
        const repeated = repeatedLabels(variants.map((variant) => variant.label));
        if (repeated.length > 0) context.addIssue({ code: 'custom', message: 'VARIANT_LABEL_ALREADY_USED' });
        const ids = variants.flatMap((variant) => (variant.id ? [variant.id] : []));
        if (new Set(ids).size !== ids.length) context.addIssue({ code: 'custom', message: 'VARIANT_LISTED_TWICE' });
      }),
  },
  { error: 'INVALID_VARIANTS' },
);
