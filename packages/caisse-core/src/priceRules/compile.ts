// A stored rule version as the engine reads it. A version that cannot be applied is kept, inert,
// with the first reason found, so an explanation screen can say why it does nothing.

import { conditionIsPublic, compileCondition, conditionParamsIssue, isConditionKind, MAX_CONDITIONS, type CompiledCondition } from './conditions.ts';
import { effectAllowedInPhase, effectParamsValid, isEffectKind, isPriceRulePhase, type PriceRulePhase } from './effects.ts';
import { ladderShapeIssue, type Ladder } from './ladder.ts';
import { compileScope, normaliseScope, scopeIssue, type CompiledScope, type LeafResolver, type ScopeInput } from './scope.ts';
import { isPlainObject } from './shape.ts';

/** One version of a rule as stored: what its editor saved, checked or not. */
export interface PriceRuleVersionRecord {
  readonly ruleId: string;
  readonly versionId: string;
  readonly label: string;
  readonly priority: number;
  readonly active: boolean;
  readonly phase: string;
  readonly definition: unknown;
}

interface VersionHead {
  readonly ruleId: string;
  readonly versionId: string;
  readonly label: string;
  readonly priority: number;
  readonly phase: PriceRulePhase | null;
}

export type InertVersion = VersionHead & { readonly inert: string };

export type LiveVersion = VersionHead & {
  readonly phase: PriceRulePhase;
  readonly inert: null;
  readonly scope: CompiledScope;
  readonly conditions: readonly CompiledCondition[];
  readonly ladder: Ladder;
  /** A competing offer open to everyone: its reduction may be announced. */
  readonly announceable: boolean;
};

export type CompiledPriceRuleVersion = InertVersion | LiveVersion;

function isConditionShape(value: unknown): value is { kind: unknown; params: unknown } {
  return isPlainObject(value) && Object.keys(value).length === 2 && 'kind' in value && 'params' in value;
}

/** The first reason a version cannot apply, in the fixed order of the checks, or null. */
export function inertReason(version: PriceRuleVersionRecord): string | null {
  if (!version.active) return 'inactive';
  if (!isPriceRulePhase(version.phase)) return `unknown_phase:${version.phase}`;
  const definition = isPlainObject(version.definition) ? version.definition : {};
  if (scopeIssue(definition.scope) !== null) return 'invalid_scope';
  const conditions = definition.conditions;
  if (!Array.isArray(conditions) || conditions.length > MAX_CONDITIONS || !conditions.every(isConditionShape)) return 'invalid_conditions';
  for (const condition of conditions) {
    if (!isConditionKind(condition.kind)) return `unknown_condition:${String(condition.kind)}`;
    if (conditionParamsIssue(condition.kind, condition.params) !== null) return `invalid_condition:${condition.kind}`;
  }
  if (ladderShapeIssue(definition.ladder) !== null) return 'invalid_ladder';
  for (const step of (definition.ladder as { steps: { effect: { kind: unknown; params: unknown } }[] }).steps) {
    const { kind, params } = step.effect;
    if (!isEffectKind(kind)) return `unknown_effect:${String(kind)}`;
    if (!effectParamsValid(kind, params)) return `invalid_effect:${kind}`;
    if (!effectAllowedInPhase(kind, version.phase)) return `effect_not_allowed_in_phase:${kind}`;
  }
  return null;
}

/** Compiles one version; classification ids of its scope become the leaves `leavesOf` gives. */
export function compilePriceRuleVersion(version: PriceRuleVersionRecord, leavesOf: LeafResolver): CompiledPriceRuleVersion {
  const head = { ruleId: version.ruleId, versionId: version.versionId, label: version.label, priority: version.priority };
  const phase = isPriceRulePhase(version.phase) ? version.phase : null;
  const inert = inertReason(version);
  if (inert !== null || phase === null) return { ...head, phase, inert: inert ?? `unknown_phase:${version.phase}` };
  const definition = version.definition as { scope: ScopeInput; conditions: { kind: 'date_window' | 'customer_group'; params: Record<string, unknown> }[]; ladder: Ladder };
  const conditions = definition.conditions.map((condition) => compileCondition(condition.kind, condition.params));
  return {
    ...head,
    phase,
    inert: null,
    scope: compileScope(normaliseScope(definition.scope), leavesOf),
    conditions,
    ladder: {
      measure: 'quantity',
      grouping: definition.ladder.grouping,
      steps: definition.ladder.steps.map((step) => ({ from: step.from, effect: step.effect })),
    },
    announceable: phase === 'competing' && conditions.every(conditionIsPublic),
  };
}
