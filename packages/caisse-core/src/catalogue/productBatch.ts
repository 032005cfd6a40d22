import { z } from 'zod';
import { productInputShape, productUpdateSchema, withRules } from './productInput.ts';

export const MAX_BATCH_ROWS = 500;

/** A created row of a batch may arrive already marked "to complete". */
export const batchProductSchema = withRules(productInputShape.extend({ needs_completion: z.boolean({ error: 'INVALID_NEEDS_COMPLETION' }).optional() }));

/** What a batch may change on an existing article: not its stock, links, units, pack or variant channels. */
export const batchChangesSchema = productUpdateSchema.omit({
  stock_qty: true,
  suppliers: true,
  tracks_units: true,
  initial_units: true,
  pack: true,
  variant_channels: true,
});

/** An archived article comes back with `reactivate`, and only then may restart its counted stock. */
export const batchUpdateSchema = z
  .object(
    {
      id: z.string({ error: 'PRODUCT_NOT_FOUND' }).min(1, { error: 'PRODUCT_NOT_FOUND' }),
      changes: batchChangesSchema,
      reactivate: z.literal(true, { error: 'INVALID_REACTIVATE' }).optional(),
      stock_qty: z.number({ error: 'INVALID_STOCK_QTY' }).int({ error: 'INVALID_STOCK_QTY' }).nonnegative({ error: 'INVALID_STOCK_QTY' }).optional(),
    },
    { error: 'INVALID_PRODUCT_BATCH' },
  )
  .superRefine((update, context) => {
    if (update.stock_qty !== undefined && !update.reactivate) context.addIssue({ code: 'custom', message: 'STOCK_REQUIRES_REACTIVATE', path: ['stock_qty'] });
  });
export type BatchUpdate = z.infer<typeof batchUpdateSchema>;

const rows = z.array(z.unknown(), { error: 'INVALID_PRODUCT_BATCH' }).max(MAX_BATCH_ROWS, { error: 'INVALID_PRODUCT_BATCH' });

/**
 * Body of POST /products/batch. Only the envelope is judged here: each row is judged on its own
 * (with the schemas above) so that one bad row is refused alone, by its index.
 */
export const productBatchSchema = z
  .object({ products: rows, updates: rows.optional() }, { error: 'INVALID_PRODUCT_BATCH' })
  .refine(({ products, updates = [] }) => products.length + updates.length >= 1 && products.length + updates.length <= MAX_BATCH_ROWS, {
    error: 'INVALID_PRODUCT_BATCH',
  });

export interface RowRefusal {
  index: number;
  code: string;
}

/** The reply of a batch: what was made or changed, and each refused row with its code. */
export interface ProductBatchResult<T> {
  created: T[];
  rejected: RowRefusal[];
  updated: T[];
  rejected_updates: RowRefusal[];
}
