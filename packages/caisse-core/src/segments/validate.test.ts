import { describe, expect, it } from 'vitest';
import { SEGMENT_TEMPLATE_IDS, segmentTemplateDefinition } from './templates.ts';
import { validateSegmentDefinition } from './validate.ts';

const condition = (extra: Record<string, unknown>) => ({ kind: 'condition', ...extra });
const one = (item: Record<string, unknown>) => validateSegmentDefinition({ match: 'all', items: [item] });
const reasonOf = (item: Record<string, unknown>) => one(item).unavailable[0]?.reason ?? 'ok';

describe('validateSegmentDefinition: one condition', () => {
  it.each([
    ['spent at least', { field: 'spent', operator: 'at_least', value: 5000, params: { months: 12 } }, 'ok'],
    ['spent equals (only at least / at most)', { field: 'spent', operator: 'equals', value: 5000 }, 'invalid_operator'],
    ['spent without operator', { field: 'spent', value: 5000 }, 'invalid_operator'],
    ['operator on a parameter-only field', { field: 'purchased_within', operator: 'is', params: { months: 3 } }, 'invalid_operator'],
    ['months 0', { field: 'purchased_within', params: { months: 0 } }, 'invalid_value'],
    ['months 1', { field: 'purchased_within', params: { months: 1 } }, 'ok'],
    ['months 120', { field: 'purchased_within', params: { months: 120 } }, 'ok'],
    ['months 121', { field: 'purchased_within', params: { months: 121 } }, 'invalid_value'],
    ['months missing where required', { field: 'no_purchase_for' }, 'invalid_value'],
    ['period optional on a count', { field: 'purchase_count', operator: 'at_least', value: 2 }, 'ok'],
    ['category required', { field: 'bought_category_within', params: { months: 6 } }, 'invalid_value'],
    ['unknown parameter', { field: 'purchased_within', params: { months: 3, days: 2 } }, 'invalid_value'],
    ['extra key on the condition', { field: 'has_email', operator: 'is_true', note: 'x' }, 'invalid_value'],
    ['value on a boolean', { field: 'has_email', operator: 'is_true', value: true }, 'invalid_value'],
    ['count above 10000', { field: 'purchase_count', operator: 'at_most', value: 10_001 }, 'invalid_value'],
    ['money not an integer', { field: 'spent', operator: 'at_most', value: 10.5 }, 'invalid_value'],
    ['money at its bound', { field: 'spent', operator: 'at_most', value: 10_000_000_000 }, 'ok'],
    ['text blank once trimmed', { field: 'city', operator: 'equals', value: '   ' }, 'invalid_value'],
    ['text of 121 characters', { field: 'email', operator: 'contains', value: 'a'.repeat(121) }, 'invalid_value'],
    ['text operator outside the field subset', { field: 'city', operator: 'starts_with', value: 'Ly' }, 'invalid_operator'],
    ['enum value', { field: 'email_consent', operator: 'is_not', value: 'refused' }, 'ok'],
    ['enum value outside the list', { field: 'locale', operator: 'is', value: 'ru' }, 'invalid_value'],
    ['country code', { field: 'country', operator: 'is', value: 'BE' }, 'ok'],
    ['country code lower case', { field: 'country', operator: 'is', value: 'be' }, 'invalid_value'],
    ['tag of 41 characters', { field: 'tag', operator: 'is', value: 't'.repeat(41) }, 'invalid_value'],
    ['groups with none', { field: 'customer_group', operator: 'is', value: ['g1', 'none'] }, 'ok'],
    ['groups repeated', { field: 'customer_group', operator: 'is', value: ['g1', 'g1'] }, 'invalid_value'],
    ['51 groups', { field: 'customer_group', operator: 'is_not', value: Array.from({ length: 51 }, (_, i) => `g${i}`) }, 'invalid_value'],
    ['unknown field', { field: 'lifetime_value', operator: 'at_least', value: 1 }, 'unknown'],
  ])('%s', (_label, item, reason) => {
    expect(reasonOf(condition(item))).toBe(reason);
  });

  it('keeps trimmed text and reports the path and field of each refusal', () => {
    expect(one(condition({ field: 'city', operator: 'contains', value: '  Lyon ' })).definition?.items[0]).toEqual(
      condition({ field: 'city', operator: 'contains', value: 'Lyon' }),
    );
    const result = validateSegmentDefinition({
      match: 'any',
      items: [
        condition({ field: 'has_email', operator: 'is_true' }),
        { kind: 'group', match: 'all', items: [condition({ field: 'has_mobile', operator: 'is_true' }), condition({ field: 'spent', operator: 'equals', value: 1 })] },
        condition({ field: 'nope' }),
      ],
    });
    expect(result).toEqual({
      definition: null,
      unavailable: [
        { path: 'items.1.items.1', field: 'spent', reason: 'invalid_operator' },
        { path: 'items.2', field: 'nope', reason: 'unknown' },
      ],
    });
  });
});

describe('validateSegmentDefinition: the tree', () => {
  const hasEmail = condition({ field: 'has_email', operator: 'is_true' });
  const items = (count: number) => Array.from({ length: count }, () => hasEmail);

  it.each([
    ['20 items', { match: 'all', items: items(20) }, true],
    ['21 items', { match: 'all', items: items(21) }, false],
    ['no item', { match: 'all', items: [] }, false],
    ['a group of 20', { match: 'all', items: [{ kind: 'group', match: 'any', items: items(20) }] }, true],
    ['a group of 21', { match: 'all', items: [{ kind: 'group', match: 'any', items: items(21) }] }, false],
    ['an empty group', { match: 'all', items: [{ kind: 'group', match: 'any', items: [] }] }, false],
    ['a group inside a group', { match: 'all', items: [{ kind: 'group', match: 'any', items: [{ kind: 'group', match: 'all', items: [hasEmail] }] }] }, false],
    ['an unknown match word', { match: 'most', items: [hasEmail] }, false],
    ['an extra key on the tree', { match: 'all', items: [hasEmail], sort: 'name' }, false],
  ])('%s', (_label, definition, accepted) => {
    expect(validateSegmentDefinition(definition).definition !== null).toBe(accepted);
  });

  it('accepts every template', () => {
    for (const id of SEGMENT_TEMPLATE_IDS) expect(validateSegmentDefinition(segmentTemplateDefinition(id)).unavailable).toEqual([]);
  });
});

describe('older stored definitions', () => {
  const read = (legacy: Record<string, unknown>) => one(legacy).definition?.items[0] ?? one(legacy).unavailable;

  it.each([
    [{ condition: 'purchased_within', params: { months: 6 } }, { field: 'purchased_within', params: { months: 6 } }],
    [{ condition: 'bought_category_within', params: { category: 'VEL', months: 12 } }, { field: 'bought_category_within', params: { category: 'VEL', months: 12 } }],
    [{ condition: 'spent_at_least', params: { amount: 20000, months: 12 } }, { field: 'spent', operator: 'at_least', value: 20000, params: { months: 12 } }],
    [{ condition: 'purchases_at_least', params: { count: 3 } }, { field: 'purchase_count', operator: 'at_least', value: 3 }],
    [{ condition: 'open_quote' }, { field: 'open_quote', operator: 'is_true' }],
    [{ condition: 'has_mobile', params: {} }, { field: 'has_mobile', operator: 'is_true' }],
    [{ condition: 'customer_type', params: { type: 'company' } }, { field: 'customer_type', operator: 'is', value: 'company' }],
    [{ condition: 'has_tag', params: { tag: 'vip' } }, { field: 'tag', operator: 'is', value: 'vip' }],
    [{ condition: 'sms_consent', params: { state: 'given' } }, { field: 'sms_consent', operator: 'is', value: 'given' }],
    [
      { condition: 'has_email', params: { verified: true, source: 'import' } },
      { field: 'has_email', operator: 'is_true', legacy_params: { verified: true, source: 'import' } },
    ],
  ])('%j', (legacy, expected) => {
    expect(read(legacy)).toEqual(condition(expected));
  });

  it('reads items inside groups, and an unknown name is a bare condition that is unavailable', () => {
    const result = validateSegmentDefinition({
      match: 'all',
      items: [{ kind: 'group', match: 'any', items: [{ condition: 'has_email' }, { condition: 'loyalty_level', params: { level: 2 } }] }],
    });
    expect(result.unavailable).toEqual([{ path: 'items.0.items.1', field: 'loyalty_level', reason: 'unknown' }]);
  });

  it('a legacy value outside its range is refused like any other', () => {
    expect(one({ condition: 'spent_at_least', params: { amount: -5 } }).unavailable[0]?.reason).toBe('invalid_value');
  });
});
