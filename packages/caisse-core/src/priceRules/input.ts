// The body an editor sends to create or change a rule. Every refusal reads as a short text with
// the path it concerns; the stand-in and the editor show the same texts.

import { z } from 'zod';
import { CURRENCIES, type CurrencyCode } from '../money/currencies.ts';
import { conditionParamsIssue, isConditionKind, MAX_CONDITIONS } from './conditions.ts';
import { effectAllowedInPhase, effectAmount, effectParamsValid, isEffectKind, PRICE_RULE_PHASES, type PriceEffect, type PriceRulePhase } from './effects.ts';
import { ladderShapeIssue, type Ladder } from './ladder.ts';
import { scopeIssue, type ScopeInput } from './scope.ts';
import { isPlainObject } from './shape.ts';

export type PriceRuleConditionInput =
  | { readonly kind: 'date_window'; readonly params: { readonly from?: string | null; readonly to?: string | null } }
  | { readonly kind: 'customer_group'; readonly params: { readonly groupIds: readonly string[] } | { readonly groupId: string } };

export interface PriceRuleDefinition {
  readonly scope: ScopeInput;
  readonly conditions: readonly PriceRuleConditionInput[];
  readonly ladder: Ladder;
}

export interface PriceRuleInput {
  readonly label: string;
  readonly priority: number;
  readonly active: boolean;
  readonly phase: PriceRulePhase;
  readonly definition: PriceRuleDefinition;
  readonly expected_version_id?: string;
}

export const MAX_LABEL_LENGTH = 80;
export const MAX_PRIORITY = 1000;

interface Issue {
  readonly path: (string | number)[];
  readonly message: string;
}

function conditionIssues(conditions: unknown): Issue[] {
  const path = ['definition', 'conditions'];
  if (!Array.isArray(conditions)) return [{ path, message: 'conditions is a list' }];
  if (conditions.length > MAX_CONDITIONS) return [{ path, message: `at most ${MAX_CONDITIONS} conditions` }];
  const issues: Issue[] = [];
  for (const [index, condition] of conditions.entries()) {
    const at = [...path, index];
    if (!isPlainObject(condition) || !isConditionKind(condition.kind)) {
      issues.push({ path: at, message: 'unknown condition' });
      continue;
    }
    const issue = conditionParamsIssue(condition.kind, condition.params);
    if (issue) issues.push({ path: [...at, 'params'], message: issue });
  }
  if (conditions.filter((condition) => isPlainObject(condition) && condition.kind === 'customer_group').length > 1) {
    issues.push({ path, message: 'one customer_group condition at most' });
  }
  return issues;
}

function ladderIssues(ladder: unknown, phase: unknown, currency: CurrencyCode): Issue[] {
  const path = ['definition', 'ladder'];
  const shape = ladderShapeIssue(ladder);
  if (shape) return [{ path, message: shape }];
  const issues: Issue[] = [];
  const step = CURRENCIES[currency].minorStep;
  for (const [index, { effect }] of (ladder as { steps: { effect: { kind: unknown; params: unknown } }[] }).steps.entries()) {
    const at = [...path, 'steps', index, 'effect'];
    if (!isEffectKind(effect.kind)) {
      issues.push({ path: at, message: 'unknown effect' });
      continue;
    }
    if (!effectParamsValid(effect.kind, effect.params)) {
      issues.push({ path: [...at, 'params'], message: `${effect.kind} params out of bounds` });
      continue;
    }
    if ((phase === 'base' || phase === 'competing') && !effectAllowedInPhase(effect.kind, phase)) {
      issues.push({ path: at, message: `${effect.kind} is not allowed in the ${phase} phase` });
    }
    const amount = effectAmount(effect as PriceEffect);
    if (amount !== null && amount % step !== 0) issues.push({ path: [...at, 'params'], message: `amounts must be multiples of ${step} in ${currency}` });
  }
  return issues;
}

/** The rule body for a shop's currency; with `update`, the version the editor started from too. */
export function priceRuleInputSchema(currency: CurrencyCode, options: { update?: boolean } = {}) {
  return z
    .object({
      label: z.string({ error: 'label is text' }).trim().min(1, { error: 'label is 1 to 80 characters' }).max(MAX_LABEL_LENGTH, { error: 'label is 1 to 80 characters' }),
      priority: z.number({ error: 'priority is a whole number from 0 to 1000' }).int({ error: 'priority is a whole number from 0 to 1000' }).min(0, { error: 'priority is a whole number from 0 to 1000' }).max(MAX_PRIORITY, { error: 'priority is a whole number from 0 to 1000' }),
      active: z.boolean({ error: 'active is true or false' }),
      phase: z.enum(PRICE_RULE_PHASES, { error: 'phase is base or competing' }),
      definition: z.unknown(),
      ...(options.update ? { expected_version_id: z.string({ error: 'expected_version_id is required' }).min(1, { error: 'expected_version_id is required' }) } : {}),
    })
    .superRefine((body, check) => {
      const definition = body.definition;
      if (!isPlainObject(definition) || Object.keys(definition).some((key) => !['scope', 'conditions', 'ladder'].includes(key))) {
        check.addIssue({ code: 'custom', path: ['definition'], message: 'definition has scope, conditions and ladder' });
        return;
      }
      const scope = scopeIssue(definition.scope);
      const issues = [
        ...(scope ? [{ path: ['definition', 'scope'], message: scope }] : []),
        ...conditionIssues(definition.conditions),
        ...ladderIssues(definition.ladder, body.phase, currency),
      ];
      for (const issue of issues) check.addIssue({ code: 'custom', path: issue.path, message: issue.message });
    })
    .transform((body) => body as unknown as PriceRuleInput);
}

export type PriceRuleInputCheck =
  | { readonly ok: true; readonly input: PriceRuleInput }
  | { readonly ok: false; readonly issues: readonly { readonly path: string; readonly message: string }[] };

/** The body as a rule input, or its refusal texts, each with its dotted path. */
export function parsePriceRuleInput(body: unknown, currency: CurrencyCode, options: { update?: boolean } = {}): PriceRuleInputCheck {
  const result = priceRuleInputSchema(currency, options).safeParse(body);
  if (result.success) return { ok: true, input: result.data };
  return { ok: false, issues: result.error.issues.map((issue) => ({ path: issue.path.map(String).join('.') || '(body)', message: issue.message })) };
}
