import { z } from 'zod';
import { TRADES } from './trades.ts';

/** PUT `/establishments/me/trades`: at least one trade, each once. */
export const tradesBody = z.object({
  trades: z
    .array(z.enum(TRADES, { error: 'INVALID_TRADE' }), { error: 'TRADES_REQUIRED' })
    .min(1, { error: 'TRADES_REQUIRED' })
    .transform((trades) => [...new Set(trades)]),
});

const suggestName = z.string({ error: 'INVALID_NAME' }).trim().min(1, { error: 'INVALID_NAME' }).max(300, { error: 'INVALID_NAME' });

/** POST `/categories/gpc/suggest`: one name to bricks. */
export const classificationSuggestBody = z.object({ name: suggestName });

/** POST `/products/suggest`: brand and classification proposals for an article's name. */
export const productSuggestBody = z.object({
  name: suggestName,
  source_name: z.string({ error: 'INVALID_NAME' }).max(300, { error: 'INVALID_NAME' }).optional(),
  source_category: z.string({ error: 'INVALID_CATEGORY' }).max(300, { error: 'INVALID_CATEGORY' }).optional(),
  fields: z
    .array(z.enum(['brand', 'classification'], { error: 'INVALID_FIELDS' }), { error: 'INVALID_FIELDS' })
    .min(1, { error: 'INVALID_FIELDS' }),
});

export type ProductSuggestBody = z.infer<typeof productSuggestBody>;

export interface ClassificationCandidate {
  gpc_category_id: number;
  path: string;
  category_code: string | null;
}

/** Candidates found, a name too vague to pick from, nothing, or no suggestion service. */
export type ClassificationSuggestStatus = 'found' | 'unclear_name' | 'nothing' | 'unavailable';

export interface ClassificationSuggestion {
  status: ClassificationSuggestStatus;
  candidates: ClassificationCandidate[];
  /** A branch that the name points to when no brick is certain. */
  family: { id: number; path: string } | null;
}

export interface BrandSuggestion {
  status: 'found' | 'nothing' | 'unavailable';
  brand: string | null;
}

/** The reply of POST `/products/suggest`: a part per field asked for. */
export interface ProductSuggestion {
  brand?: BrandSuggestion;
  classification?: ClassificationSuggestion;
}
