// Small builders for the engine's tests and benchmark: a rule version as stored, compiled.

import { compilePriceRuleVersion, type CompiledPriceRuleVersion, type PriceRuleVersionRecord } from './compile.ts';
import type { PriceEffect } from './effects.ts';
import type { EngineLine } from './evaluate.ts';
import type { LeafResolver } from './scope.ts';

export interface VersionSketch {
  ruleId?: string;
  versionId?: string;
  label?: string;
  priority?: number;
  active?: boolean;
  phase?: string;
  scope?: unknown;
  conditions?: unknown[];
  grouping?: 'article' | 'variant';
  steps?: { from: number; effect: PriceEffect }[];
  definition?: unknown;
}

export const percentOff = (basisPoints: number): PriceEffect => ({ kind: 'percent_off', params: { basisPoints } });
export const percentIncrease = (basisPoints: number): PriceEffect => ({ kind: 'percent_increase', params: { basisPoints } });
export const amountOff = (amountCents: number): PriceEffect => ({ kind: 'amount_off', params: { amountCents } });
export const setPrice = (unitTtcCents: number): PriceEffect => ({ kind: 'set_unit_price', params: { unitTtcCents } });

export function versionRecord(sketch: VersionSketch): PriceRuleVersionRecord {
  const ruleId = sketch.ruleId ?? 'r1';
  return {
    ruleId,
    versionId: sketch.versionId ?? `${ruleId}-v1`,
    label: sketch.label ?? ruleId,
    priority: sketch.priority ?? 0,
    active: sketch.active ?? true,
    phase: sketch.phase ?? 'competing',
    definition: sketch.definition ?? {
      scope: sketch.scope ?? { kind: 'catalogue' },
      conditions: sketch.conditions ?? [],
      ladder: { measure: 'quantity', grouping: sketch.grouping ?? 'article', steps: sketch.steps ?? [{ from: 1, effect: percentOff(1000) }] },
    },
  };
}

const selfLeaves: LeafResolver = (id) => [id];

export const compiled = (sketch: VersionSketch, leavesOf: LeafResolver = selfLeaves): CompiledPriceRuleVersion =>
  compilePriceRuleVersion(versionRecord(sketch), leavesOf);

export function engineLine(overrides: Partial<EngineLine> = {}): EngineLine {
  return {
    key: 0,
    productId: 'p1',
    variantId: null,
    gpcCategoryId: null,
    brandId: null,
    quantity: 1,
    listUnitTtcCents: 10_000,
    ecoPartUnitTtcCents: 0,
    eligibility: 'eligible',
    ...overrides,
  };
}
