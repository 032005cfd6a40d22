// What a ladder step does to a unit price. Amounts are tax-included minor units, rates are basis
// points (10,000 = 100 %); the eco-part rides along untouched whatever the effect.

import { divideRounded } from '../money/rounding.ts';
import { isPlainObject } from './shape.ts';

export const PRICE_RULE_PHASES = ['base', 'competing'] as const;
export type PriceRulePhase = (typeof PRICE_RULE_PHASES)[number];

export const EFFECT_KINDS = ['set_unit_price', 'percent_off', 'amount_off', 'percent_increase', 'amount_increase'] as const;
export type EffectKind = (typeof EFFECT_KINDS)[number];

export type PriceEffect =
  | { readonly kind: 'set_unit_price'; readonly params: { readonly unitTtcCents: number } }
  | { readonly kind: 'percent_off'; readonly params: { readonly basisPoints: number } }
  | { readonly kind: 'amount_off'; readonly params: { readonly amountCents: number } }
  | { readonly kind: 'percent_increase'; readonly params: { readonly basisPoints: number } }
  | { readonly kind: 'amount_increase'; readonly params: { readonly amountCents: number } };

type Direction = 'set' | 'lower' | 'raise';

const MAX_AMOUNT = 100_000_000;

interface EffectRule {
  readonly direction: Direction;
  readonly field: 'unitTtcCents' | 'basisPoints' | 'amountCents';
  readonly min: number;
  readonly max: number;
}

const EFFECT_RULES: Record<EffectKind, EffectRule> = {
  set_unit_price: { direction: 'set', field: 'unitTtcCents', min: 0, max: MAX_AMOUNT },
  percent_off: { direction: 'lower', field: 'basisPoints', min: 1, max: 10_000 },
  amount_off: { direction: 'lower', field: 'amountCents', min: 1, max: MAX_AMOUNT },
  percent_increase: { direction: 'raise', field: 'basisPoints', min: 1, max: 100_000 },
  amount_increase: { direction: 'raise', field: 'amountCents', min: 1, max: MAX_AMOUNT },
};

const PHASE_DIRECTIONS: Record<PriceRulePhase, readonly Direction[]> = { base: ['raise', 'set'], competing: ['lower', 'set'] };

export const isEffectKind = (kind: unknown): kind is EffectKind => typeof kind === 'string' && Object.hasOwn(EFFECT_RULES, kind);
export const isPriceRulePhase = (phase: unknown): phase is PriceRulePhase => phase === 'base' || phase === 'competing';

/** Whether the params of a known effect are one integer field within its bounds, nothing else. */
export function effectParamsValid(kind: EffectKind, params: unknown): boolean {
  const rule = EFFECT_RULES[kind];
  if (!isPlainObject(params) || Object.keys(params).length !== 1) return false;
  const value = params[rule.field];
  return Number.isSafeInteger(value) && (value as number) >= rule.min && (value as number) <= rule.max;
}

export function effectAllowedInPhase(kind: EffectKind, phase: PriceRulePhase): boolean {
  return PHASE_DIRECTIONS[phase].includes(EFFECT_RULES[kind].direction);
}

/** The money amount an effect carries, for the minor-step rule; rates carry none. */
export function effectAmount(effect: PriceEffect): number | null {
  if (effect.kind === 'set_unit_price') return effect.params.unitTtcCents;
  if (effect.kind === 'amount_off' || effect.kind === 'amount_increase') return effect.params.amountCents;
  return null;
}

/** numerator ÷ denominator rounded half away from zero to a multiple of `step`, exactly. */
export function roundToStepExact(numerator: number, denominator: number, step: number): number {
  const big = !Number.isSafeInteger(numerator * step) || !Number.isSafeInteger(denominator * step);
  const steps = big ? divideRounded(BigInt(numerator), BigInt(denominator) * BigInt(step)) : divideRounded(numerator, denominator * step);
  return steps * step;
}

/**
 * The unit price an effect gives from the price it applies to. Only the part above the eco-part
 * moves, and it never goes below zero, so the eco-part is a floor.
 */
export function applyEffect(effect: PriceEffect, priceCents: number, ecoPartCents: number, minorStep: number): number {
  const movable = priceCents - ecoPartCents;
  let part: number;
  switch (effect.kind) {
    case 'set_unit_price':
      part = roundToStepExact(effect.params.unitTtcCents - ecoPartCents, 1, minorStep);
      break;
    case 'percent_off':
      part = roundToStepExact(movable * (10_000 - effect.params.basisPoints), 10_000, minorStep);
      break;
    case 'amount_off':
      part = roundToStepExact(movable - effect.params.amountCents, 1, minorStep);
      break;
    case 'percent_increase':
      part = roundToStepExact(movable * (10_000 + effect.params.basisPoints), 10_000, minorStep);
      break;
    case 'amount_increase':
      part = roundToStepExact(movable + effect.params.amountCents, 1, minorStep);
      break;
  }
  return ecoPartCents + Math.max(0, part);
}
