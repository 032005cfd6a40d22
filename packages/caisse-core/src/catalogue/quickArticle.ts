import { z } from 'zod';
import { brandField } from './productInput.ts';
import { repeatedLabels } from './variantInput.ts';

export const QUICK_ARTICLE_MAX_SIZES = 20;
export const QUICK_ARTICLE_SIZE_MAX = 40;

const fault = 'INVALID_PRODUCT';

/**
 * Body of POST /products/to-complete: an article that must exist at once (a customer's special
 * order), created with the "to complete" mark. Every fault but the brand and a repeated size
 * reads INVALID_PRODUCT.
 */
export const quickArticleSchema = z.object(
  {
    name: z.string({ error: fault }).trim().min(1, { error: fault }),
    price_cents: z.number({ error: fault }).int({ error: fault }).nonnegative({ error: fault }),
    vat_rate: z.number({ error: fault }).min(0, { error: fault }).max(100, { error: fault }),
    brand: brandField().optional(),
    gpc_category_id: z.number({ error: fault }).int({ error: fault }).positive({ error: fault }).nullable().optional(),
    sizes: z
      .array(z.string({ error: fault }).trim().min(1, { error: fault }).max(QUICK_ARTICLE_SIZE_MAX, { error: fault }), { error: fault })
      .min(1, { error: fault })
      .max(QUICK_ARTICLE_MAX_SIZES, { error: fault })
      .refine((sizes) => repeatedLabels(sizes).length === 0, { error: 'VARIANT_LABEL_ALREADY_USED' }),
  },
  { error: fault },
);
export type QuickArticle = z.infer<typeof quickArticleSchema>;
