// The rule prices of a till ticket: each line priced by the engine from its price before any rule,
// quote prices kept while the quote still holds, and a nudge when a few more units would lower it.

import { CURRENCIES, type CurrencyCode } from '../money/currencies.ts';
import type { LiveVersion } from './compile.ts';
import { applyEffect } from './effects.ts';
import { evaluatePriceRules, reductionBasisPoints, type EngineContext, type EngineLine, type LineEligibility, type LineResult } from './evaluate.ts';
import { nextStep } from './ladder.ts';
import { referenceLookupOf, type PriceRulebook } from './rulebook.ts';

/** What a line keeps of the rule that priced it. */
export interface RulePriceRecord {
  readonly ruleId: string;
  readonly versionId: string;
  readonly label: string;
  readonly listUnitTtcCents: number;
  readonly stepFrom: number;
  readonly referenceUnitTtcCents: number | null;
  readonly reductionBasisPoints: number | null;
}

/** A rule price a quote froze, and what the line must still match for it to hold. */
export interface FrozenQuoteRule {
  readonly unitTtcCents: number;
  readonly rulePrice: RulePriceRecord;
  readonly quantity: number;
  readonly variantId: string | null;
  readonly listUnitTtcCents: number;
  readonly customerId: string | null;
}

/** The live article as the rules see it. */
export interface RuleArticle {
  readonly id: string;
  readonly type: string;
  readonly price_cents: number | null;
  readonly eco_part_ttc_cents: number;
  readonly gpc_category_id: number | null;
  readonly brand: string | null;
  readonly variants: readonly { readonly id: string; readonly price_cents: number | null }[];
}

export interface RuleTicketLine {
  readonly product: RuleArticle;
  readonly variant?: { readonly id: string; readonly price_cents: number | null } | null;
  readonly quantity: number;
  readonly unit_ttc_cents: number | null;
  readonly priceOrigin?: 'catalogue' | 'manual';
  readonly soldApart?: { readonly ownPrice?: number | null } | null;
  readonly packGroup?: unknown;
  /** A gift card sold on the line: it sells at its value, whatever the rules. */
  readonly giftCard?: unknown;
  readonly rulePrice?: RulePriceRecord | null;
  readonly quoteFrozenRule?: FrozenQuoteRule | null;
}

export type NudgeStep = { readonly kind: 'percent'; readonly value: number } | { readonly kind: 'amount'; readonly value: number } | { readonly kind: 'price'; readonly value: number };

export interface Nudge {
  readonly missing: number;
  readonly unitTtcCents: number;
  readonly step: NudgeStep;
}

export type PricedTicketLine<L extends RuleTicketLine> = L & {
  readonly unit_ttc_cents: number | null;
  readonly rulePrice: RulePriceRecord | null;
  readonly nudge: Nudge | null;
};

export interface TicketCustomer {
  readonly id: string;
  readonly customerGroupId: string | null;
  readonly anonymized: boolean;
}

export interface ApplyRulesInput<L extends RuleTicketLine> {
  readonly lines: readonly L[];
  readonly rulebook: PriceRulebook | null;
  readonly customer: TicketCustomer | null;
  readonly currency: CurrencyCode;
  /** The article as the catalogue holds it now, or null when it is gone. */
  readonly articleOf: (productId: string) => RuleArticle | null;
}

/** Articles the till makes up itself (deposits, balances, free sales, gift cards): never rule-priced. */
export const SYSTEM_ARTICLE_TYPES: ReadonlySet<string> = new Set(['system_deposit', 'system_balance', 'system_location', 'system_free_sale', 'system_gift_card']);

export const NUDGE_MAX_MISSING = 3;

/** A line's price before any rule: a rule-priced line remembers it, a typed price is its own. */
const priceBeforeRules = (line: RuleTicketLine): number | null =>
  line.rulePrice && line.priceOrigin !== 'manual' ? line.rulePrice.listUnitTtcCents : line.unit_ttc_cents;

function eligibilityOf(line: RuleTicketLine, article: RuleArticle): LineEligibility {
  const price = priceBeforeRules(line);
  if (line.packGroup || line.giftCard || SYSTEM_ARTICLE_TYPES.has(line.product.type) || price === null || price < 0) return 'excluded';
  if (line.soldApart?.ownPrice !== undefined && line.soldApart?.ownPrice !== null) return 'manual_price';
  const variantPrice = line.variant ? (article.variants.find((variant) => variant.id === line.variant!.id)?.price_cents ?? line.variant.price_cents) : null;
  const origin = line.priceOrigin ?? (price === variantPrice || price === article.price_cents ? 'catalogue' : 'manual');
  return origin === 'manual' ? 'manual_price' : 'eligible';
}

function engineLineOf(line: RuleTicketLine, position: number, articleOf: (id: string) => RuleArticle | null): EngineLine {
  const article = articleOf(line.product.id) ?? line.product;
  return {
    key: position,
    productId: line.product.id,
    variantId: line.variant?.id ?? null,
    gpcCategoryId: article.gpc_category_id,
    brandId: article.brand,
    quantity: line.quantity,
    listUnitTtcCents: priceBeforeRules(line) ?? 0,
    ecoPartUnitTtcCents: article.eco_part_ttc_cents,
    eligibility: eligibilityOf(line, article),
  };
}

function frozenHolds(line: RuleTicketLine, customer: TicketCustomer | null): boolean {
  const frozen = line.quoteFrozenRule;
  if (!frozen) return false;
  return (
    (line.priceOrigin ?? 'catalogue') === 'catalogue' &&
    line.quantity === frozen.quantity &&
    (line.variant?.id ?? null) === frozen.variantId &&
    priceBeforeRules(line) === frozen.listUnitTtcCents &&
    (customer?.id ?? null) === frozen.customerId
  );
}

const unitOf = (result: LineResult) => (result.outcome === 'rule' ? result.unitTtcCents : result.listUnitTtcCents);

function rulePriceOf(result: LineResult): RulePriceRecord | null {
  if (result.outcome !== 'rule') return null;
  return {
    ruleId: result.ruleId,
    versionId: result.versionId,
    label: result.label,
    listUnitTtcCents: result.listUnitTtcCents,
    stepFrom: result.stepFrom,
    referenceUnitTtcCents: result.referenceUnitTtcCents,
    reductionBasisPoints: reductionBasisPoints(result.referenceUnitTtcCents, result.unitTtcCents),
  };
}

function nudgeStepOf(result: LineResult, line: EngineLine, versions: ReadonlyMap<string, LiveVersion>, minorStep: number): NudgeStep {
  const price = unitOf(result);
  const version = result.outcome === 'rule' ? versions.get(result.versionId) : undefined;
  const effect = version?.ladder.steps.find((step) => result.outcome === 'rule' && step.from === result.stepFrom)?.effect;
  const close = () => Math.abs(applyEffect(effect!, line.listUnitTtcCents, line.ecoPartUnitTtcCents, minorStep) - price) <= minorStep;
  if (effect?.kind === 'percent_off' && close()) return { kind: 'percent', value: effect.params.basisPoints };
  if (effect?.kind === 'amount_off' && close()) return { kind: 'amount', value: effect.params.amountCents };
  return { kind: 'price', value: price };
}

/** The smallest few more units (at most three) that would lower the line's price, with the price they give. */
function nudgeOf(
  position: number,
  lines: readonly EngineLine[],
  current: LineResult,
  context: EngineContext,
  rulebook: PriceRulebook,
  versions: ReadonlyMap<string, LiveVersion>,
): Nudge | null {
  const gaps = new Set<number>();
  for (const candidate of current.trace?.candidates ?? []) {
    const version = versions.get(candidate.versionId);
    if (candidate.quantity === null || !version) continue;
    const next = nextStep(version.ladder, candidate.quantity);
    if (next && next.from - candidate.quantity <= NUDGE_MAX_MISSING) gaps.add(next.from - candidate.quantity);
  }
  if (gaps.size === 0) return null;
  // Only lines of the same article share its ladder quantities.
  const line = lines[position]!;
  const related = lines.filter((other) => other === line || (other.productId !== null && other.productId === line.productId));
  const minorStep = CURRENCIES[context.currency].minorStep;
  const reference = referenceLookupOf(rulebook.references);
  for (const gap of [...gaps].sort((a, b) => a - b)) {
    const raised = related.map((other) => (other === line ? { ...other, quantity: other.quantity + gap } : other));
    const result = evaluatePriceRules(raised, context, rulebook.versions, { reference })[related.indexOf(line)]!;
    if (unitOf(result) < unitOf(current)) return { missing: gap, unitTtcCents: unitOf(result), step: nudgeStepOf(result, line, versions, minorStep) };
  }
  return null;
}

/** The ticket's lines with their rule prices, rule records and nudges, in the same order. */
export function applyPriceRulesToTicket<L extends RuleTicketLine>(input: ApplyRulesInput<L>): PricedTicketLine<L>[] {
  const { lines, rulebook, customer, currency, articleOf } = input;
  const hasVersions = rulebook !== null && rulebook.versions.length > 0;
  const frozen = lines.map((line) => frozenHolds(line, customer));
  const engineLines = lines.map((line, position) => engineLineOf(line, position, articleOf));
  const context: EngineContext = {
    businessDay: rulebook?.business_day ?? null,
    customerGroupId: hasVersions && customer && !customer.anonymized ? customer.customerGroupId : null,
    currency,
  };
  const results = hasVersions
    ? evaluatePriceRules(engineLines, context, rulebook.versions, { reference: referenceLookupOf(rulebook.references), trace: true })
    : null;
  const versions = new Map<string, LiveVersion>();
  for (const version of rulebook?.versions ?? []) if (version.inert === null) versions.set(version.versionId, version);

  return lines.map((line, position) => {
    if (frozen[position]) {
      const quote = line.quoteFrozenRule!;
      return { ...line, unit_ttc_cents: quote.unitTtcCents, rulePrice: quote.rulePrice, nudge: null };
    }
    const result = results?.[position];
    const eligible = engineLines[position]!.eligibility === 'eligible';
    // A line the rules no longer price goes back to its own price.
    if (!result || result.outcome === 'list' || !eligible) {
      const nudge = result && eligible ? nudgeOf(position, engineLines, result, context, rulebook!, versions) : null;
      return { ...line, unit_ttc_cents: priceBeforeRules(line), rulePrice: null, nudge };
    }
    return { ...line, unit_ttc_cents: result.unitTtcCents, rulePrice: rulePriceOf(result), nudge: nudgeOf(position, engineLines, result, context, rulebook!, versions) };
  });
}
