// Quantity ladders: a rule's effect by how many units of the article (or of the size) the ticket holds.

import type { PriceEffect } from './effects.ts';
import { isPlainObject } from './shape.ts';

export type LadderGrouping = 'article' | 'variant';

export interface LadderStep {
  readonly from: number;
  readonly effect: PriceEffect;
}

export interface Ladder {
  readonly measure: 'quantity';
  readonly grouping: LadderGrouping;
  readonly steps: readonly LadderStep[];
}

export const MAX_STEPS = 10;
export const MAX_STEP_FROM = 10_000;

/** The first rule the ladder's shape breaks (effects aside), as its text, or null. */
export function ladderShapeIssue(ladder: unknown): string | null {
  if (!isPlainObject(ladder) || Object.keys(ladder).some((key) => !['measure', 'grouping', 'steps'].includes(key))) return 'a ladder has measure, grouping and steps';
  if (ladder.measure !== 'quantity') return 'the ladder measures quantity';
  if (ladder.grouping !== 'article' && ladder.grouping !== 'variant') return 'the ladder groups by article or variant';
  const steps = ladder.steps;
  if (!Array.isArray(steps) || steps.length < 1 || steps.length > MAX_STEPS) return `1 to ${MAX_STEPS} steps`;
  for (const step of steps) {
    if (!isPlainObject(step) || Object.keys(step).some((key) => key !== 'from' && key !== 'effect')) return 'a step has from and effect';
    if (!Number.isSafeInteger(step.from) || (step.from as number) < 1 || (step.from as number) > MAX_STEP_FROM) return `a step starts from 1 to ${MAX_STEP_FROM}`;
    if (!isPlainObject(step.effect) || typeof step.effect.kind !== 'string') return 'a step has an effect';
  }
  if (steps.some((step, index) => index > 0 && (step as LadderStep).from <= (steps[index - 1] as LadderStep).from)) return 'steps must be strictly ascending';
  return null;
}

/** The last step the quantity reaches, or null. */
export function reachedStep(ladder: Ladder, quantity: number): LadderStep | null {
  let reached: LadderStep | null = null;
  for (const step of ladder.steps) {
    if (step.from > quantity) break;
    reached = step;
  }
  return reached;
}

/** The first step beyond the quantity, or null. */
export function nextStep(ladder: Ladder, quantity: number): LadderStep | null {
  return ladder.steps.find((step) => step.from > quantity) ?? null;
}
