// The price-rule engine: ticket lines, a context and compiled versions give each line its price
// and, per version, the verdict that explains it. Pure and deterministic: versions are read in a
// fixed order whatever order they arrive in, and every tie has a rule.

import { CURRENCIES, type CurrencyCode } from '../money/currencies.ts';
import { conditionHolds, type CompiledCondition } from './conditions.ts';
import type { CompiledPriceRuleVersion, LiveVersion } from './compile.ts';
import { applyEffect, type PriceRulePhase } from './effects.ts';
import { reachedStep, type LadderStep } from './ladder.ts';
import { articleKeys, prepareScope, preparedScopeContains, type PreparedScope } from './scope.ts';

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

interface OrderedBook {
  readonly versions: readonly CompiledPriceRuleVersion[];
  /** Each version's prepared scope, null for an inert one. */
  readonly scopes: readonly (PreparedScope | null)[];
  /** Positions of the live versions over the whole catalogue. */
  readonly catalogueWide: readonly number[];
  /** Per tagged key, the positions of the live versions whose inclusion names it. */
  readonly included: ReadonlyMap<string, readonly number[]>;
}

const orderedCache = new WeakMap<readonly CompiledPriceRuleVersion[], OrderedBook>();

/**
 * Versions by rule id, then version id, with their scopes prepared and indexed by what they
 * include, so a line only visits the versions that may reach it. The same rulebook is read once.
 */
function orderedBook(versions: readonly CompiledPriceRuleVersion[]): OrderedBook {
  let book = orderedCache.get(versions);
  if (book) return book;
  const ordered = [...versions].sort((a, b) => byText(a.ruleId, b.ruleId) || byText(a.versionId, b.versionId));
  const scopes = ordered.map((version) => (version.inert === null ? prepareScope(version.scope) : null));
  const catalogueWide: number[] = [];
  const included = new Map<string, number[]>();
  scopes.forEach((scope, position) => {
    if (scope === null) return;
    if (scope.all) catalogueWide.push(position);
    for (const key of scope.include ?? []) {
      const positions = included.get(key);
      if (positions) positions.push(position);
      else included.set(key, [position]);
    }
  });
  book = { versions: ordered, scopes, catalogueWide, included };
  orderedCache.set(versions, book);
  return book;
}

/** The positions, in version order, of the versions whose scope reaches the line. */
function reachingPositions(book: OrderedBook, keys: readonly string[]): number[] {
  const positions = new Set<number>(book.catalogueWide);
  for (const key of keys) for (const position of book.included.get(key) ?? []) positions.add(position);
  return [...positions].filter((position) => preparedScopeContains(book.scopes[position]!, keys)).sort((a, b) => a - b);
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

/** The reduction from reference R to price P as negative basis points (truncated), or null when none shows. */
export function reductionBasisPoints(referenceCents: number | null, priceCents: number): number | null {
  if (referenceCents === null || referenceCents <= priceCents || referenceCents <= 0) return null;
  const points = Math.trunc(((referenceCents - priceCents) * 10_000) / referenceCents);
  return points === 0 ? null : -points;
}

/** The base winner: priority alone decides (price plays no part); candidates come in version order. */
function baseWinner(candidates: readonly Candidate[]): Candidate | null {
  let winner: Candidate | null = null;
  for (const candidate of candidates) if (!winner || candidate.version.priority > winner.version.priority) winner = candidate;
  return winner;
}

/** The competing winner: the lowest price, then the higher priority, then version order. */
function competingWinner(candidates: readonly Candidate[], basePrice: number): Candidate | null {
  let winner: Candidate | null = null;
  for (const candidate of candidates) {
    if (candidate.unitTtcCents >= basePrice) continue;
    if (
      !winner ||
      candidate.unitTtcCents < winner.unitTtcCents ||
      (candidate.unitTtcCents === winner.unitTtcCents && candidate.version.priority > winner.version.priority)
    ) {
      winner = candidate;
    }
  }
  return winner;
}

function verdictRecord(version: CompiledPriceRuleVersion, verdict: PriceRuleVerdict, quantity: number | null, stepFrom: number | null, unitTtcCents: number | null): VerdictRecord {
  return { ruleId: version.ruleId, versionId: version.versionId, phase: version.phase, verdict, quantity, stepFrom, unitTtcCents };
}

function firstFailing(conditions: readonly CompiledCondition[], context: EngineContext): CompiledCondition | null {
  for (const condition of conditions) if (!conditionHolds(condition, context)) return condition;
  return null;
}

/** Every version's verdict before the line is looked at: inert ones say so, the others are out of scope until found in it. */
function initialVerdicts(versions: readonly CompiledPriceRuleVersion[]): VerdictRecord[] {
  return versions.map((version) => verdictRecord(version, version.inert === null ? 'out_of_scope' : `inert:${version.inert}`, null, null, null));
}

/** The versions that reach the line with the step its group quantity reaches; the others' verdicts when traced. */
function candidatesOf(line: EngineLine, context: EngineContext, book: OrderedBook, groups: GroupQuantities, verdicts: VerdictRecord[] | null): Candidate[] {
  const candidates: Candidate[] = [];
  for (const position of reachingPositions(book, articleKeys(line))) {
    const version = book.versions[position] as LiveVersion;
    const failed = firstFailing(version.conditions, context);
    if (failed) {
      if (verdicts) verdicts[position] = verdictRecord(version, `condition_failed:${failed.kind}`, null, null, null);
      continue;
    }
    const quantity = version.ladder.grouping === 'article' ? groups.article(line) : groups.variant(line);
    const step = reachedStep(version.ladder, quantity);
    if (!step) {
      if (verdicts) verdicts[position] = verdictRecord(version, 'step_not_reached', quantity, null, null);
      continue;
    }
    candidates.push({ position, version, step, quantity, unitTtcCents: 0 });
  }
  return candidates;
}

function evaluateLine(
  line: EngineLine,
  context: EngineContext,
  book: OrderedBook,
  groups: GroupQuantities,
  options: EvaluateOptions,
): LineResult {
  const head = { key: line.key, eligibility: line.eligibility, listUnitTtcCents: line.listUnitTtcCents };
  if (line.eligibility !== 'eligible') {
    return { ...head, outcome: 'list', ...(options.trace ? { trace: { eligibility: line.eligibility, baseUnitTtcCents: line.listUnitTtcCents, candidates: [] } } : {}) };
  }
  const minorStep = CURRENCIES[context.currency].minorStep;
  // One verdict per version, in version order, when a trace is asked for.
  const verdicts: VerdictRecord[] | null = options.trace ? initialVerdicts(book.versions) : null;
  const candidates = candidatesOf(line, context, book, groups, verdicts);
  const base = candidates.filter((candidate) => candidate.version.phase === 'base');
  const competing = candidates.filter((candidate) => candidate.version.phase === 'competing');

  for (const candidate of base) candidate.unitTtcCents = applyEffect(candidate.step.effect, line.listUnitTtcCents, line.ecoPartUnitTtcCents, minorStep);
  const baseWin = baseWinner(base);
  const basePrice = baseWin ? baseWin.unitTtcCents : line.listUnitTtcCents;
  for (const candidate of competing) candidate.unitTtcCents = applyEffect(candidate.step.effect, basePrice, line.ecoPartUnitTtcCents, minorStep);
  const offerWin = competingWinner(competing, basePrice);

  if (verdicts) {
    const verdictOf = (candidate: Candidate, winner: Candidate | null): PriceRuleVerdict =>
      candidate === winner ? 'applied' : `lost_to:${winner!.version.versionId}`;
    for (const candidate of base) verdicts[candidate.position] = verdictRecord(candidate.version, verdictOf(candidate, baseWin), candidate.quantity, candidate.step.from, candidate.unitTtcCents);
    for (const candidate of competing) {
      const verdict = candidate.unitTtcCents < basePrice ? verdictOf(candidate, offerWin) : 'not_better_than_base';
      verdicts[candidate.position] = verdictRecord(candidate.version, verdict, candidate.quantity, candidate.step.from, candidate.unitTtcCents);
    }
  }
  const trace = verdicts ? { trace: { eligibility: line.eligibility, baseUnitTtcCents: basePrice, candidates: verdicts } } : {};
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

/** One result per line, in line order. A rulebook is read as immutable: its order and scopes are kept per array. */
export function evaluatePriceRules(
  lines: readonly EngineLine[],
  context: EngineContext,
  versions: readonly CompiledPriceRuleVersion[],
  options: EvaluateOptions = {},
): LineResult[] {
  const book = orderedBook(versions);
  const groups = groupQuantities(lines);
  return lines.map((line) => evaluateLine(line, context, book, groups, options));
}
