import { describe, expect, it } from 'vitest';
import { parsePriceRuleInput } from './input.ts';
import { leafResolverOf, normaliseScope, type ScopeInput } from './scope.ts';
import { percentIncrease, percentOff, setPrice } from './testing.ts';

function priceRuleInputIssues(body: unknown, currency: 'EUR' | 'XOF', options: { update?: boolean } = {}) {
  const check = parsePriceRuleInput(body, currency, options);
  return check.ok ? [] : check.issues;
}

const valid = {
  label: '  Soldes d’été ',
  priority: 10,
  active: true,
  phase: 'competing',
  definition: {
    scope: { kind: 'products', productIds: ['P1'] },
    conditions: [{ kind: 'date_window', params: { from: '2026-07-01', to: '2026-07-31' } }],
    ladder: { measure: 'quantity', grouping: 'article', steps: [{ from: 1, effect: percentOff(2000) }] },
  },
};

const withDefinition = (changes: Record<string, unknown>) => ({ ...valid, definition: { ...valid.definition, ...changes } });
const withSteps = (steps: unknown[], phase = 'competing') => ({ ...withDefinition({ ladder: { measure: 'quantity', grouping: 'variant', steps } }), phase });

describe('rule input', () => {
  it('accepts a valid rule and trims its label', () => {
    expect(parsePriceRuleInput(valid, 'EUR')).toMatchObject({ ok: true, input: { label: 'Soldes d’été' } });
  });

  it.each([
    ['an empty label', { ...valid, label: '   ' }, 'label', 'label is 1 to 80 characters'],
    ['a label of 81 characters', { ...valid, label: 'x'.repeat(81) }, 'label', 'label is 1 to 80 characters'],
    ['a priority above 1000', { ...valid, priority: 1001 }, 'priority', 'priority is a whole number from 0 to 1000'],
    ['an unknown phase', { ...valid, phase: 'late' }, 'phase', 'phase is base or competing'],
    ['two group conditions', withDefinition({ conditions: [{ kind: 'customer_group', params: { groupId: 'a' } }, { kind: 'customer_group', params: { groupIds: ['b'] } }] }), 'definition.conditions', 'one customer_group condition at most'],
    ['eleven conditions', withDefinition({ conditions: Array.from({ length: 11 }, () => valid.definition.conditions[0]) }), 'definition.conditions', 'at most 10 conditions'],
    ['a window without bounds', withDefinition({ conditions: [{ kind: 'date_window', params: { from: null, to: null } }] }), 'definition.conditions.0.params', 'a window needs at least one bound'],
    ['a reversed window', withDefinition({ conditions: [{ kind: 'date_window', params: { from: '2026-02-02', to: '2026-02-01' } }] }), 'definition.conditions.0.params', 'the window ends before it starts'],
    ['a day that does not exist', withDefinition({ conditions: [{ kind: 'date_window', params: { from: '2026-02-29' } }] }), 'definition.conditions.0.params', 'not a calendar day'],
    ['51 groups', withDefinition({ conditions: [{ kind: 'customer_group', params: { groupIds: Array.from({ length: 51 }, (_, i) => `g${i}`) } }] }), 'definition.conditions.0.params', '1 to 50 groups'],
    ['steps out of order', withSteps([{ from: 5, effect: percentOff(100) }, { from: 2, effect: percentOff(200) }]), 'definition.ladder', 'steps must be strictly ascending'],
    ['a step from 0', withSteps([{ from: 0, effect: percentOff(100) }]), 'definition.ladder', 'a step starts from 1 to 10000'],
    ['a raise in the competing phase', withSteps([{ from: 1, effect: percentIncrease(100) }]), 'definition.ladder.steps.0.effect', 'percent_increase is not allowed in the competing phase'],
    ['a reduction in the base phase', withSteps([{ from: 1, effect: percentOff(100) }], 'base'), 'definition.ladder.steps.0.effect', 'percent_off is not allowed in the base phase'],
    ['an empty side', withDefinition({ scope: { kind: 'targets', include: {} } }), 'definition.scope', 'a side of a scope names at least one target'],
    ['an empty list', withDefinition({ scope: { kind: 'targets', include: { brandIds: [] } } }), 'definition.scope', 'a side of a scope names at least one target'],
    ['501 targets over two lists', withDefinition({ scope: { kind: 'targets', include: { productIds: Array.from({ length: 300 }, (_, i) => `p${i}`), variantIds: Array.from({ length: 201 }, (_, i) => `v${i}`) } } }), 'definition.scope', 'at most 500 targets on one side'],
    ['a category id that is not a positive integer', withDefinition({ scope: { kind: 'categories', gpcCategoryIds: [0] } }), 'definition.scope', 'ids must be a list of ids'],
  ])('refuses %s', (_, body, path, message) => {
    expect(priceRuleInputIssues(body, 'EUR')).toContainEqual({ path, message });
  });

  it('refuses amounts off the currency step and says which', () => {
    const body = withSteps([{ from: 1, effect: setPrice(1_050) }]);
    expect(priceRuleInputIssues(body, 'EUR')).toEqual([]);
    expect(priceRuleInputIssues(body, 'XOF')).toEqual([{ path: 'definition.ladder.steps.0.effect.params', message: 'amounts must be multiples of 100 in XOF' }]);
  });

  it('needs the version the editor started from on an update', () => {
    expect(priceRuleInputIssues(valid, 'EUR', { update: true })).toEqual([{ path: 'expected_version_id', message: 'expected_version_id is required' }]);
    expect(priceRuleInputIssues({ ...valid, expected_version_id: 'v1' }, 'EUR', { update: true })).toEqual([]);
  });
});

describe('scope forms', () => {
  it.each<[ScopeInput, unknown]>([
    [{ kind: 'all' }, { kind: 'catalogue' }],
    [{ kind: 'all', exceptProductIds: [] }, { kind: 'catalogue' }],
    [{ kind: 'all', exceptProductIds: ['A', 'a'] }, { kind: 'catalogue', exclude: { productIds: ['a'] } }],
    [{ kind: 'products', productIds: ['P', 'p', 'Q'] }, { kind: 'targets', include: { productIds: ['p', 'q'] } }],
    [{ kind: 'variants', variantIds: ['V'], exceptProductIds: ['P'] }, { kind: 'targets', include: { variantIds: ['v'] }, exclude: { productIds: ['p'] } }],
    [{ kind: 'categories', gpcCategoryIds: [7, 7, 8] }, { kind: 'targets', include: { gpcCategoryIds: [7, 8] } }],
    [{ kind: 'brands', brandIds: ['Velo'] }, { kind: 'targets', include: { brandIds: ['velo'] } }],
    [{ kind: 'catalogue', exclude: { brandIds: ['X'], productIds: [] } }, { kind: 'catalogue', exclude: { brandIds: ['x'] } }],
    [{ kind: 'targets', include: { productIds: ['A'] }, exclude: { variantIds: ['B'] } }, { kind: 'targets', include: { productIds: ['a'] }, exclude: { variantIds: ['b'] } }],
  ])('%j normalises to %j', (scope, expected) => {
    expect(normaliseScope(scope)).toEqual(expected);
  });

  it('resolves a classification branch to the leaves under its path, not to a sibling sharing its prefix', () => {
    const leavesOf = leafResolverOf([
      { id: 1, path: 'Sport', is_leaf: false },
      { id: 2, path: 'Sport > Vélo', is_leaf: false },
      { id: 3, path: 'Sport > Vélo > Cadres', is_leaf: true },
      { id: 4, path: 'Sport > Vélo > Roues', is_leaf: true },
      { id: 5, path: 'Sport > Vélos électriques', is_leaf: true },
    ]);
    expect([leavesOf(2), leavesOf(1), leavesOf(3), leavesOf(99)]).toEqual([[3, 4], [3, 4, 5], [3], [99]]);
  });
});
