// The rule being edited: the definition's tree with a key per item (for reordering) and the
// conditions that cannot be evaluated marked, so that they are shown apart and only removed.

import {
  SEGMENT_FIELDS, readLegacyDefinition, validateSegmentDefinition, type SegmentField, type SegmentMatch, type UnavailableCondition,
} from '@tarvo/caisse-core';

type Json = Record<string, unknown>;

export interface DraftCondition {
  readonly key: string;
  readonly kind: 'condition';
  /** The condition as stored or being typed: it may still be incomplete. */
  readonly condition: Json;
  readonly unavailable: boolean;
}

export interface DraftGroup {
  readonly key: string;
  readonly kind: 'group';
  readonly match: SegmentMatch;
  readonly items: readonly DraftCondition[];
}

export type DraftItem = DraftCondition | DraftGroup;

export interface Draft {
  readonly match: SegmentMatch;
  readonly items: readonly DraftItem[];
}

export type DraftState = 'empty' | 'unavailable' | 'incomplete' | 'ready';

let lastKey = 0;
const nextKey = () => `k${(lastKey += 1)}`;

const isRecord = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

export const EMPTY_DRAFT: Draft = { match: 'all', items: [] };

/** A stored rule as a draft; the paths given (a validation's or the service's) are marked unavailable. */
export function draftOf(raw: unknown, unavailable: readonly UnavailableCondition[] = []): Draft {
  const read = readLegacyDefinition(raw);
  if (!isRecord(read) || !Array.isArray(read.items)) return EMPTY_DRAFT;
  const marked = new Set([...unavailable, ...validateSegmentDefinition(read).unavailable].map((entry) => entry.path));
  const condition = (item: unknown, path: string): DraftCondition => ({
    key: nextKey(),
    kind: 'condition',
    condition: isRecord(item) ? item : {},
    unavailable: marked.has(path) || !isRecord(item),
  });
  const items = read.items.map((item: unknown, index): DraftItem =>
    isRecord(item) && item.kind === 'group' && Array.isArray(item.items)
      ? { key: nextKey(), kind: 'group', match: item.match === 'any' ? 'any' : 'all', items: item.items.map((inner: unknown, at) => condition(inner, `items.${index}.items.${at}`)) }
      : condition(item, `items.${index}`),
  );
  return { match: read.match === 'any' ? 'any' : 'all', items };
}

/** The draft as the service reads it. */
export function definitionOf(draft: Draft): Json {
  return {
    match: draft.match,
    items: draft.items.map((item) => (item.kind === 'group' ? { kind: 'group', match: item.match, items: item.items.map((inner) => inner.condition) } : item.condition)),
  };
}

/** Whether the draft can be counted: it needs a condition, none unavailable, and every one complete. */
export function draftState(draft: Draft): DraftState {
  if (draft.items.length === 0) return 'empty';
  const conditions = draft.items.flatMap((item) => (item.kind === 'group' ? item.items : [item]));
  if (conditions.some((condition) => condition.unavailable)) return 'unavailable';
  return validateSegmentDefinition(definitionOf(draft)).definition ? 'ready' : 'incomplete';
}

/** The months a new purchases condition starts with; its other values are left to fill. */
const DEFAULT_MONTHS = 12;

/** A condition on the field just picked: its first operator, and a period where one is required. */
export function newCondition(field: SegmentField): DraftCondition {
  const spec = SEGMENT_FIELDS[field];
  const condition: Json = { kind: 'condition', field };
  if (spec.operators.length > 0) condition.operator = spec.operators[0];
  if (spec.requiredParams.includes('months')) condition.params = { months: DEFAULT_MONTHS };
  return { key: nextKey(), kind: 'condition', condition, unavailable: false };
}

export const newGroup = (field: SegmentField): DraftGroup => ({ key: nextKey(), kind: 'group', match: 'any', items: [newCondition(field)] });

/** Marks the conditions at these paths of `definitionOf(draft)` unavailable (the service's answer). */
export function markUnavailable(draft: Draft, unavailable: readonly UnavailableCondition[]): Draft {
  const paths = new Set(unavailable.map((entry) => entry.path));
  const mark = (condition: DraftCondition, path: string): DraftCondition => (paths.has(path) ? { ...condition, unavailable: true } : condition);
  return {
    ...draft,
    items: draft.items.map((item, index) =>
      item.kind === 'group' ? { ...item, items: item.items.map((inner, at) => mark(inner, `items.${index}.items.${at}`)) } : mark(item, `items.${index}`),
    ),
  };
}

/** Removes an item or a group's condition by key; a group left without conditions goes too. */
export function removeItem(draft: Draft, key: string): Draft {
  const items = draft.items
    .filter((item) => item.key !== key)
    .map((item) => (item.kind === 'group' ? { ...item, items: item.items.filter((inner) => inner.key !== key) } : item))
    .filter((item) => item.kind !== 'group' || item.items.length > 0);
  return { ...draft, items };
}

/** Replaces the item (or a group's condition) of that key. */
export function updateItem(draft: Draft, key: string, change: (item: DraftItem) => DraftItem): Draft {
  const items = draft.items.map((item) => {
    if (item.key === key) return change(item);
    if (item.kind !== 'group') return item;
    return { ...item, items: item.items.map((inner) => (inner.key === key ? (change(inner) as DraftCondition) : inner)) };
  });
  return { ...draft, items };
}

function moveWithin<T>(list: readonly T[], from: number, to: number): T[] {
  const moved = [...list];
  const [item] = moved.splice(from, 1);
  moved.splice(to, 0, item!);
  return moved;
}

/** The keys of the item's siblings (itself included): the top level's, or its group's. */
export function siblingKeys(draft: Draft, key: string): string[] {
  const top = draft.items.map((item) => item.key);
  if (top.includes(key)) return top;
  const group = draft.items.find((item): item is DraftGroup => item.kind === 'group' && item.items.some((inner) => inner.key === key));
  return group ? group.items.map((inner) => inner.key) : [];
}

/** Moves an item among its siblings: the top level's, or one group's conditions. */
export function moveItem(draft: Draft, activeKey: string, overKey: string): Draft {
  const top = draft.items.map((item) => item.key);
  if (top.includes(activeKey) && top.includes(overKey)) return { ...draft, items: moveWithin(draft.items, top.indexOf(activeKey), top.indexOf(overKey)) };
  return {
    ...draft,
    items: draft.items.map((item) => {
      if (item.kind !== 'group') return item;
      const keys = item.items.map((inner) => inner.key);
      return keys.includes(activeKey) && keys.includes(overKey) ? { ...item, items: moveWithin(item.items, keys.indexOf(activeKey), keys.indexOf(overKey)) } : item;
    }),
  };
}

/** Moves an item one place up (-1) or down (1) among its siblings; at either end it stays. */
export function moveBy(draft: Draft, key: string, step: -1 | 1): Draft {
  const siblings = siblingKeys(draft, key);
  const target = siblings[siblings.indexOf(key) + step];
  return target === undefined ? draft : moveItem(draft, key, target);
}
