// When a rule holds beyond its scope: a window of business days, a customer's price group.

import { dayNumber } from '../schemas/fields.ts';
import { isPlainObject } from './shape.ts';

export const CONDITION_KINDS = ['date_window', 'customer_group'] as const;
export type ConditionKind = (typeof CONDITION_KINDS)[number];

export const MAX_CONDITIONS = 10;
export const MAX_GROUPS = 50;

/** A condition as compiled: groups de-duplicated in lower case, a single `groupId` read as a list. */
export type CompiledCondition =
  | { readonly kind: 'date_window'; readonly params: { readonly from: string | null; readonly to: string | null } }
  | { readonly kind: 'customer_group'; readonly params: { readonly groupIds: readonly string[] } };

export interface ConditionContext {
  readonly businessDay: string | null;
  readonly customerGroupId: string | null;
}

export const isConditionKind = (kind: unknown): kind is ConditionKind => kind === 'date_window' || kind === 'customer_group';

function windowIssue(params: Record<string, unknown>): string | null {
  if (Object.keys(params).some((key) => key !== 'from' && key !== 'to')) return 'a window has only from and to';
  const bounds = [params.from ?? null, params.to ?? null];
  if (bounds.every((bound) => bound === null)) return 'a window needs at least one bound';
  if (bounds.some((bound) => bound !== null && (typeof bound !== 'string' || dayNumber(bound) === null))) return 'not a calendar day';
  const [from = null, to = null] = bounds as (string | null)[];
  if (from !== null && to !== null && from > to) return 'the window ends before it starts';
  return null;
}

function groupIdsOf(params: Record<string, unknown>): string[] | null {
  const keys = Object.keys(params);
  if (keys.length !== 1) return null;
  const raw = keys[0] === 'groupId' ? [params.groupId] : keys[0] === 'groupIds' ? params.groupIds : null;
  if (!Array.isArray(raw) || !raw.every((id) => typeof id === 'string' && id.trim() !== '')) return null;
  return [...new Set((raw as string[]).map((id) => id.toLowerCase()))];
}

function groupIssue(params: Record<string, unknown>): string | null {
  const ids = groupIdsOf(params);
  if (ids === null) return 'groupIds is a list of group ids';
  if (ids.length < 1 || ids.length > MAX_GROUPS) return `1 to ${MAX_GROUPS} groups`;
  return null;
}

/** The first rule a known condition's params break, as its text, or null. */
export function conditionParamsIssue(kind: ConditionKind, params: unknown): string | null {
  if (!isPlainObject(params)) return 'params is an object';
  return kind === 'date_window' ? windowIssue(params) : groupIssue(params);
}

/** A condition whose params passed `conditionParamsIssue`, in its compiled form. */
export function compileCondition(kind: ConditionKind, params: Record<string, unknown>): CompiledCondition {
  if (kind === 'date_window') {
    return { kind, params: { from: (params.from as string | null | undefined) ?? null, to: (params.to as string | null | undefined) ?? null } };
  }
  return { kind, params: { groupIds: groupIdsOf(params)! } };
}

/** Whether the condition holds; one that needs a value the context lacks never does. */
export function conditionHolds(condition: CompiledCondition, context: ConditionContext): boolean {
  if (condition.kind === 'date_window') {
    const day = context.businessDay;
    if (day === null) return false;
    const { from, to } = condition.params;
    return (from === null || from <= day) && (to === null || day <= to);
  }
  const group = context.customerGroupId;
  return group !== null && condition.params.groupIds.includes(group.toLowerCase());
}

/** Conditions that hold for everyone, so an offer under them may be announced to the public. */
export const conditionIsPublic = (condition: CompiledCondition): boolean => condition.kind === 'date_window';
