// The price a tile or a catalogue row shows: the lowest rule price over the article's sizes, "from"
// when the sizes differ, and the reduction the winning offer may announce.

import type { CurrencyCode } from '../money/currencies.ts';
import type { PackCompositionRecord } from '../catalogue/productRecord.ts';
import { evaluatePriceRules, reductionBasisPoints, type EngineLine, type LineResult } from './evaluate.ts';
import { referenceLookupOf, type PriceRulebook } from './rulebook.ts';
import type { RuleArticle } from './ticket.ts';

export interface DisplayedArticle extends RuleArticle {
  readonly pack?: PackCompositionRecord | null;
}

export interface DisplayPrice {
  readonly unitTtcCents: number | null;
  readonly from: boolean;
  readonly referenceUnitTtcCents: number | null;
  readonly reductionBasisPoints: number | null;
  readonly label: string | null;
}

const plain = (unitTtcCents: number | null, from: boolean): DisplayPrice => ({ unitTtcCents, from, referenceUnitTtcCents: null, reductionBasisPoints: null, label: null });

/** A pack at its cheapest choice in every slot; "from" when some slot's choices cost differently. */
function packPrice(article: DisplayedArticle, pack: PackCompositionRecord, articleOf: (id: string) => RuleArticle | null): DisplayPrice {
  if (pack.pricing_mode === 'fixed') {
    const extras = pack.slots.map((slot) => slot.options.map((option) => option.extra_cents ?? 0));
    const total = extras.reduce((sum, slot) => sum + Math.min(...slot), article.price_cents ?? 0);
    return plain(article.price_cents === null ? null : total, extras.some((slot) => new Set(slot).size > 1));
  }
  let total = 0;
  let from = false;
  for (const slot of pack.slots) {
    const prices = slot.options.map((option) => option.price_override_cents ?? articleOf(option.product_id)?.price_cents ?? null);
    const known = prices.filter((price): price is number => price !== null);
    if (known.length === 0) return plain(null, false);
    if (new Set(prices).size > 1) from = true;
    total += Math.min(...known) * slot.quantity;
  }
  return plain(total, from);
}

/** The article's shown price; a given variant is priced alone. */
export function displayPriceOf(
  article: DisplayedArticle,
  options: { variantId?: string | null; rulebook: PriceRulebook | null; currency: CurrencyCode; articleOf: (id: string) => RuleArticle | null },
): DisplayPrice {
  if (article.pack) return packPrice(article, article.pack, options.articleOf);
  const sizes = options.variantId
    ? article.variants.filter((variant) => variant.id === options.variantId)
    : article.variants.length > 0
      ? article.variants
      : [null];
  const priced = sizes.map((variant) => ({ variant, price: variant?.price_cents ?? article.price_cents }));
  const lines: EngineLine[] = priced
    .filter(({ price }) => price !== null)
    .map(({ variant, price }, key) => ({
      key,
      productId: article.id,
      variantId: variant?.id ?? null,
      gpcCategoryId: article.gpc_category_id,
      brandId: article.brand,
      quantity: 1,
      listUnitTtcCents: price!,
      ecoPartUnitTtcCents: article.eco_part_ttc_cents,
      eligibility: 'eligible',
    }));
  if (lines.length === 0) return plain(null, false);
  const rulebook = options.rulebook;
  // Each size is priced as a one-unit line of its own, so sizes do not add up into one ladder.
  const results: LineResult[] = rulebook
    ? lines.flatMap((line) =>
        evaluatePriceRules([line], { businessDay: rulebook.business_day, customerGroupId: null, currency: options.currency }, rulebook.versions, {
          reference: referenceLookupOf(rulebook.references),
        }),
      )
    : lines.map((line) => ({ key: line.key, outcome: 'list', eligibility: 'eligible', listUnitTtcCents: line.listUnitTtcCents }));
  const unit = (result: LineResult) => (result.outcome === 'rule' ? result.unitTtcCents : result.listUnitTtcCents);
  const best = results.reduce((lowest, result) => (unit(result) < unit(lowest) ? result : lowest));
  const from = lines.length < priced.length || new Set(results.map(unit)).size > 1;
  if (best.outcome !== 'rule') return plain(unit(best), from);
  return {
    unitTtcCents: best.unitTtcCents,
    from,
    referenceUnitTtcCents: best.referenceUnitTtcCents,
    reductionBasisPoints: reductionBasisPoints(best.referenceUnitTtcCents, best.unitTtcCents),
    label: best.label,
  };
}
