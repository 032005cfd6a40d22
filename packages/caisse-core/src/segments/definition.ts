import { z } from 'zod';
import type { SegmentField } from './fields.ts';

export const SEGMENT_MAX_ITEMS = 20;
export const SEGMENT_MATCHES = ['all', 'any'] as const;
export type SegmentMatch = (typeof SEGMENT_MATCHES)[number];

export interface SegmentCondition {
  kind: 'condition';
  field: SegmentField;
  operator?: string;
  value?: string | number | string[];
  params?: { months?: number; category?: string };
  /** Parameters of an older stored rule that the language no longer has, kept so that nothing is lost. */
  legacy_params?: Record<string, unknown>;
}

export interface SegmentGroup {
  kind: 'group';
  match: SegmentMatch;
  items: SegmentCondition[];
}

export type SegmentItem = SegmentCondition | SegmentGroup;

export interface SegmentDefinition {
  match: SegmentMatch;
  items: SegmentItem[];
}

/**
 * The tree's shape: 1..20 items, groups of 1..20 conditions that hold no group. A condition is
 * only required to name a field here; what it says about the field is checked per field, so that
 * one bad condition is reported on its own path instead of failing the whole tree.
 */
const looseCondition = z.looseObject({ kind: z.literal('condition'), field: z.string() });
const group = z.strictObject({
  kind: z.literal('group'),
  match: z.enum(SEGMENT_MATCHES),
  items: z.array(looseCondition).min(1).max(SEGMENT_MAX_ITEMS),
});
export const segmentDefinitionShape = z.strictObject({
  match: z.enum(SEGMENT_MATCHES),
  items: z.array(z.discriminatedUnion('kind', [looseCondition, group])).min(1).max(SEGMENT_MAX_ITEMS),
});
