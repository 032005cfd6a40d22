import { SEGMENT_FIELDS, SEGMENT_INTEGER_RANGES, isSegmentField, type SegmentFieldSpec } from './fields.ts';
import { readLegacyDefinition } from './legacy.ts';
import { segmentDefinitionShape, type SegmentCondition, type SegmentDefinition, type SegmentItem } from './definition.ts';

export type SegmentUnavailableReason = 'unknown' | 'invalid_operator' | 'invalid_value';

/** A condition that cannot be evaluated; `path` is `items.2` or `items.1.items.0`. */
export interface UnavailableCondition {
  path: string;
  field: string;
  reason: SegmentUnavailableReason;
}

export type SegmentValidation =
  | { definition: SegmentDefinition; unavailable: [] }
  | { definition: null; unavailable: UnavailableCondition[] };

const CONDITION_KEYS = new Set(['kind', 'field', 'operator', 'value', 'params', 'legacy_params']);
const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

function integerIn(value: unknown, [min, max]: readonly [number, number]): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= min && value <= max;
}

const trimmedText = (value: unknown, max: number) => (typeof value === 'string' && value.trim().length >= 1 && value.trim().length <= max ? value.trim() : undefined);

/** The condition's value as the language keeps it, or undefined when it does not fit the field. */
function parsedValue(spec: SegmentFieldSpec, value: unknown): SegmentCondition['value'] | undefined {
  switch (spec.kind) {
    case 'number':
    case 'money_cents':
    case 'months':
      return integerIn(value, SEGMENT_INTEGER_RANGES[spec.kind]) ? value : undefined;
    case 'text':
      return trimmedText(value, 120);
    case 'tag':
      return trimmedText(value, 40);
    case 'category_code':
      return trimmedText(value, 64);
    case 'enum':
      if (typeof value !== 'string') return undefined;
      return spec.values?.includes(value) || spec.valuePattern?.test(value) ? value : undefined;
    case 'customer_group': {
      if (!Array.isArray(value) || value.length < 1 || value.length > 50) return undefined;
      const ids = value.map((id) => trimmedText(id, 100));
      return ids.every((id): id is string => id !== undefined) && new Set(ids).size === ids.length ? ids : undefined;
    }
    default:
      return undefined;
  }
}

function parsedParams(spec: SegmentFieldSpec, params: unknown): SegmentCondition['params'] | null | undefined {
  if (params === undefined) return spec.requiredParams.length === 0 ? undefined : null;
  if (!isRecord(params)) return null;
  const parsed: NonNullable<SegmentCondition['params']> = {};
  for (const [key, value] of Object.entries(params)) {
    if (key === 'months' && spec.params.includes('months') && integerIn(value, SEGMENT_INTEGER_RANGES.months)) parsed.months = value;
    else if (key === 'category' && spec.params.includes('category') && trimmedText(value, 64)) parsed.category = trimmedText(value, 64);
    else return null;
  }
  return spec.requiredParams.every((name) => parsed[name] !== undefined) ? parsed : null;
}

type Checked = { condition: SegmentCondition } | { reason: SegmentUnavailableReason };

function checkCondition(raw: Record<string, unknown>): Checked {
  if (!isSegmentField(raw.field)) return { reason: 'unknown' };
  const spec: SegmentFieldSpec = SEGMENT_FIELDS[raw.field];
  const operatorWanted = spec.operators.length > 0;
  if (operatorWanted ? typeof raw.operator !== 'string' || !spec.operators.includes(raw.operator) : raw.operator !== undefined) {
    return { reason: 'invalid_operator' };
  }
  if (Object.keys(raw).some((key) => !CONDITION_KEYS.has(key))) return { reason: 'invalid_value' };
  const valueWanted = spec.kind !== 'none' && spec.kind !== 'boolean';
  const value = valueWanted ? parsedValue(spec, raw.value) : undefined;
  if (valueWanted ? value === undefined : raw.value !== undefined) return { reason: 'invalid_value' };
  const params = parsedParams(spec, raw.params);
  if (params === null) return { reason: 'invalid_value' };
  if (raw.legacy_params !== undefined && !isRecord(raw.legacy_params)) return { reason: 'invalid_value' };
  const condition: SegmentCondition = { kind: 'condition', field: raw.field };
  if (operatorWanted) condition.operator = raw.operator as string;
  if (valueWanted) condition.value = value;
  if (params) condition.params = params;
  if (raw.legacy_params) condition.legacy_params = raw.legacy_params as Record<string, unknown>;
  return { condition };
}

/**
 * A stored or drafted definition, older items read first: the parsed definition, or null with
 * every condition that cannot be evaluated. A tree of the wrong shape (nesting, counts, keys) is
 * reported once, at the place the shape breaks.
 */
export function validateSegmentDefinition(raw: unknown): SegmentValidation {
  const shape = segmentDefinitionShape.safeParse(readLegacyDefinition(raw));
  if (!shape.success) {
    const issue = shape.error.issues[0]!;
    return { definition: null, unavailable: [{ path: issue.path.join('.'), field: '', reason: 'invalid_value' }] };
  }
  const unavailable: UnavailableCondition[] = [];
  const check = (item: Record<string, unknown>, path: string): SegmentCondition | undefined => {
    const checked = checkCondition(item);
    if ('condition' in checked) return checked.condition;
    unavailable.push({ path, field: String(item.field), reason: checked.reason });
    return undefined;
  };
  const items: SegmentItem[] = shape.data.items.map((item, index) => {
    if (item.kind === 'group') {
      const group = item as { match: SegmentDefinition['match']; items: Record<string, unknown>[] };
      return { kind: 'group', match: group.match, items: group.items.map((inner, at) => check(inner, `items.${index}.items.${at}`)!) };
    }
    return check(item, `items.${index}`)!;
  });
  if (unavailable.length > 0) return { definition: null, unavailable };
  return { definition: { match: shape.data.match, items }, unavailable: [] };
}
