// The price-rule engine: ticket lines, a context and compiled versions give each line its price
// and, per version, the verdict that explains it. Pure and deterministic: versions are read in a
// fixed order whatever order they arrive in, and every tie has a rule.

import { CURRENCIES, type CurrencyCode } from '../money/currencies.ts';
import { conditionHolds } from './conditions.ts';
import type { CompiledPriceRuleVersion, LiveVersion } from './compile.ts';
import { applyEffect, type PriceRulePhase } from './effects.ts';
import { reachedStep, type LadderStep } from './ladder.ts';
import { scopeContains } from './scope.ts';

export type LineEligibility = 'eligible' | 'manual_price' | 'excluded';

export interface EngineLine {
  readonly key: string | number;
  readonly productId: string | null;
  readonly variantId: string | null;
  readonly gpcCategoryId: number | null;
  readonly brandId: string | null;
  readonly quantity: number;
  readonly listUnitTtcCents: number;
  readonly ecoPartUnitTtcCents: number;
  readonly eligibility: LineEligibility;
}

export interface EngineContext {
  readonly businessDay: string | null;
  readonly customerGroupId: string | null;
  readonly currency: CurrencyCode;
}

/** The reference price of an article under an offer version, or null. */
export type ReferenceLookup = (productId: string | null, variantId: string | null, versionId: string) => number | null;

export type PriceRuleVerdict =
  | `inert:${string}`
  | 'out_of_scope'
  | `condition_failed:${string}`
  | 'step_not_reached'
  | 'applied'
  | `lost_to:${string}`
  | 'not_better_than_base';

export interface VerdictRecord {
  readonly ruleId: string;
  readonly versionId: string;
  readonly phase: PriceRulePhase | null;
  readonly verdict: PriceRuleVerdict;
  /** The ladder's group quantity, once the version got as far as its ladder. */
  readonly quantity: number | null;
  readonly stepFrom: number | null;
  readonly unitTtcCents: number | null;
}

export interface LineTrace {
  readonly eligibility: LineEligibility;
  readonly baseUnitTtcCents: number;
  readonly candidates: readonly VerdictRecord[];
}

interface ResultHead {
  readonly key: string | number;
  readonly eligibility: LineEligibility;
  readonly listUnitTtcCents: number;
  readonly trace?: LineTrace;
}

export type ListLineResult = ResultHead & { readonly outcome: 'list' };

export type RuleLineResult = ResultHead & {
  readonly outcome: 'rule';
  readonly unitTtcCents: number;
  readonly ruleId: string;
  readonly versionId: string;
  readonly label: string;
  readonly phase: PriceRulePhase;
  readonly stepFrom: number;
  readonly announcesReduction: boolean;
  readonly referenceUnitTtcCents: number | null;
  readonly baseVersionId: string | null;
  readonly baseUnitTtcCents: number;
};

export type LineResult = ListLineResult | RuleLineResult;

export interface EvaluateOptions {
  readonly reference?: ReferenceLookup;
  readonly trace?: boolean;
}

/** Plain string order, the same on every machine (no locale collation). */
const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

const orderedCache = new WeakMap<readonly CompiledPriceRuleVersion[], readonly CompiledPriceRuleVersion[]>();

/** Versions by rule id, then version id; the same rulebook is ordered once. */
export function orderVersions(versions: readonly CompiledPriceRuleVersion[]): readonly CompiledPriceRuleVersion[] {
  let ordered = orderedCache.get(versions);
  if (!ordered) {
    ordered = [...versions].sort((a, b) => byText(a.ruleId, b.ruleId) || byText(a.versionId, b.versionId));
    orderedCache.set(versions, ordered);
  }
  return ordered;
}

interface GroupQuantities {
  article(line: EngineLine): number;
  variant(line: EngineLine): number;
}

/** Units per article and per size over every line that is not excluded, manual prices included. */
function groupQuantities(lines: readonly EngineLine[]): GroupQuantities {
  const articles = new Map<string, number>();
  const variants = new Map<string, number>();
  for (const line of lines) {
    if (line.eligibility === 'excluded' || line.productId === null) continue;
    articles.set(line.productId, (articles.get(line.productId) ?? 0) + line.quantity);
    const variantKey = `${line.productId}\u0000${line.variantId ?? ''}`;
    variants.set(variantKey, (variants.get(variantKey) ?? 0) + line.quantity);
  }
  // A line without an article is a group of its own.
  const alone = (line: EngineLine) => line.quantity;
  return {
    article: (line) => (line.productId === null ? alone(line) : (articles.get(line.productId) ?? line.quantity)),
    variant: (line) => (line.productId === null ? alone(line) : (variants.get(`${line.productId}\u0000${line.variantId ?? ''}`) ?? line.quantity)),
  };
}

interface Candidate {
  readonly position: number;
  readonly version: LiveVersion;
  readonly step: LadderStep;
  readonly quantity: number;
  unitTtcCents: number;
}

/** A − the reduction from reference R to price P in basis points (truncated), or null when none shows. */
export function reductionBasisPoints(referenceCents: number | null, priceCents: number): number | null {
  if (referenceCents === null || referenceCents <= priceCents || referenceCents <= 0) return null;
  const points = Math.trunc(((referenceCents - priceCents) * 10_000) / referenceCents);
  return points === 0 ? null : -points;
}

const higherPriorityFirst = (a: Candidate, b: Candidate) => b.version.priority - a.version.priority;

/** The base winner: priority alone decides (price plays no part); candidates come in version order. */
function baseWinner(candidates: readonly Candidate[]): Candidate | null {
  return [...candidates].sort(higherPriorityFirst)[0] ?? null;
}

/** The competing winner: the lowest price, then the higher priority, then version order. */
function competingWinner(candidates: readonly Candidate[]): Candidate | null {
  return [...candidates].sort((a, b) => a.unitTtcCents - b.unitTtcCents || higherPriorityFirst(a, b))[0] ?? null;
}

function evaluateLine(
  line: EngineLine,
  context: EngineContext,
  versions: readonly CompiledPriceRuleVersion[],
  groups: GroupQuantities,
  options: EvaluateOptions,
): LineResult {
  const head = { key: line.key, eligibility: line.eligibility, listUnitTtcCents: line.listUnitTtcCents };
  if (line.eligibility !== 'eligible') {
    return { ...head, outcome: 'list', ...(options.trace ? { trace: { eligibility: line.eligibility, baseUnitTtcCents: line.listUnitTtcCents, candidates: [] } } : {}) };
  }
  const minorStep = CURRENCIES[context.currency].minorStep;
  // One verdict per version, in version order.
  const verdicts: VerdictRecord[] = new Array<VerdictRecord>(versions.length);
  const record = (position: number, verdict: PriceRuleVerdict, extra: Partial<VerdictRecord> = {}) => {
    const version = versions[position]!;
    verdicts[position] = {
      ruleId: version.ruleId, versionId: version.versionId, phase: version.phase, verdict, quantity: null, stepFrom: null, unitTtcCents: null, ...extra,
    };
  };
  const base: Candidate[] = [];
  const competing: Candidate[] = [];
  for (const [position, version] of versions.entries()) {
    if (version.inert !== null) {
      record(position, `inert:${version.inert}`);
      continue;
    }
    if (!scopeContains(version.scope, line)) {
      record(position, 'out_of_scope');
      continue;
    }
    const failed = version.conditions.find((condition) => !conditionHolds(condition, context));
    if (failed) {
      record(position, `condition_failed:${failed.kind}`);
      continue;
    }
    const quantity = version.ladder.grouping === 'article' ? groups.article(line) : groups.variant(line);
    const step = reachedStep(version.ladder, quantity);
    if (!step) {
      record(position, 'step_not_reached', { quantity });
      continue;
    }
    (version.phase === 'base' ? base : competing).push({ position, version, step, quantity, unitTtcCents: 0 });
  }

  for (const candidate of base) candidate.unitTtcCents = applyEffect(candidate.step.effect, line.listUnitTtcCents, line.ecoPartUnitTtcCents, minorStep);
  const baseWin = baseWinner(base);
  const basePrice = baseWin ? baseWin.unitTtcCents : line.listUnitTtcCents;
  const verdictOf = (candidate: Candidate, winner: Candidate | null): PriceRuleVerdict =>
    candidate === winner ? 'applied' : `lost_to:${winner!.version.versionId}`;
  const recordCandidate = (candidate: Candidate, verdict: PriceRuleVerdict) =>
    record(candidate.position, verdict, { quantity: candidate.quantity, stepFrom: candidate.step.from, unitTtcCents: candidate.unitTtcCents });
  for (const candidate of base) recordCandidate(candidate, verdictOf(candidate, baseWin));

  for (const candidate of competing) candidate.unitTtcCents = applyEffect(candidate.step.effect, basePrice, line.ecoPartUnitTtcCents, minorStep);
  const better = competing.filter((candidate) => candidate.unitTtcCents < basePrice);
  const offerWin = competingWinner(better);
  for (const candidate of competing) recordCandidate(candidate, candidate.unitTtcCents < basePrice ? verdictOf(candidate, offerWin) : 'not_better_than_base');

  const trace = options.trace
    ? { trace: { eligibility: line.eligibility, baseUnitTtcCents: basePrice, candidates: verdicts } }
    : {};
  const winner = offerWin ?? baseWin;
  if (!winner) return { ...head, outcome: 'list', ...trace };

  const announces = winner === offerWin && winner.version.announceable && winner.step.from === 1;
  const reference = announces ? (options.reference?.(line.productId, line.variantId, winner.version.versionId) ?? null) : null;
  return {
    ...head,
    outcome: 'rule',
    unitTtcCents: winner.unitTtcCents,
    ruleId: winner.version.ruleId,
    versionId: winner.version.versionId,
    label: winner.version.label,
    phase: winner.version.phase,
    stepFrom: winner.step.from,
    announcesReduction: announces,
    referenceUnitTtcCents: reference !== null && reference > winner.unitTtcCents ? reference : null,
    baseVersionId: baseWin ? baseWin.version.versionId : null,
    baseUnitTtcCents: basePrice,
    ...trace,
  };
}

/** One result per line, in line order. */
export function evaluatePriceRules(
  lines: readonly EngineLine[],
  context: EngineContext,
  versions: readonly CompiledPriceRuleVersion[],
  options: EvaluateOptions = {},
): LineResult[] {
  const ordered = orderVersions(versions);
  const groups = groupQuantities(lines);
  return lines.map((line) => evaluateLine(line, context, ordered, groups, options));
}
