import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { evaluatePriceRules, reductionBasisPoints, type EngineContext, type EngineLine } from './evaluate.ts';
import { amountOff, compiled, engineLine, percentIncrease, percentOff, setPrice, versionRecord } from './testing.ts';
import type { CompiledPriceRuleVersion } from './compile.ts';
import { inertReason } from './compile.ts';
import { scopeContains } from './scope.ts';

const context: EngineContext = { businessDay: '2026-06-15', customerGroupId: null, currency: 'EUR' };

function one(versions: CompiledPriceRuleVersion[], line: Partial<EngineLine> = {}, extra: Partial<EngineContext> = {}) {
  return evaluatePriceRules([engineLine(line)], { ...context, ...extra }, versions, { trace: true })[0]!;
}

const verdicts = (result: ReturnType<typeof one>) => Object.fromEntries(result.trace!.candidates.map((c) => [c.versionId, c.verdict]));

describe('winners', () => {
  it('takes the base rule of highest priority even when another would price higher or lower', () => {
    const result = one([
      compiled({ ruleId: 'a', phase: 'base', priority: 5, steps: [{ from: 1, effect: percentIncrease(1000) }] }),
      compiled({ ruleId: 'b', phase: 'base', priority: 7, steps: [{ from: 1, effect: percentIncrease(2000) }] }),
    ]);
    expect(result).toMatchObject({ outcome: 'rule', unitTtcCents: 12_000, versionId: 'b-v1', baseVersionId: 'b-v1', baseUnitTtcCents: 12_000 });
    expect(verdicts(result)).toEqual({ 'a-v1': 'lost_to:b-v1', 'b-v1': 'applied' });
  });

  it('breaks base ties on the smaller rule id, then the smaller version id, whatever the price', () => {
    const result = one([
      compiled({ ruleId: 'b', phase: 'base', priority: 3, steps: [{ from: 1, effect: setPrice(9_000) }] }),
      compiled({ ruleId: 'a', versionId: 'a-v2', phase: 'base', priority: 3, steps: [{ from: 1, effect: setPrice(13_000) }] }),
      compiled({ ruleId: 'a', versionId: 'a-v1', phase: 'base', priority: 3, steps: [{ from: 1, effect: setPrice(12_000) }] }),
    ]);
    expect(result).toMatchObject({ versionId: 'a-v1', unitTtcCents: 12_000 });
  });

  it('applies an offer on the base price and refuses one that does not beat it', () => {
    const result = one([
      compiled({ ruleId: 'base', phase: 'base', steps: [{ from: 1, effect: setPrice(8_000) }] }),
      compiled({ ruleId: 'same', steps: [{ from: 1, effect: setPrice(8_000) }] }),
      compiled({ ruleId: 'off', steps: [{ from: 1, effect: percentOff(1000) }] }),
    ]);
    expect(result).toMatchObject({ outcome: 'rule', versionId: 'off-v1', unitTtcCents: 7_200, phase: 'competing', baseVersionId: 'base-v1', baseUnitTtcCents: 8_000 });
    expect(verdicts(result)).toEqual({ 'base-v1': 'applied', 'same-v1': 'not_better_than_base', 'off-v1': 'applied' });
  });

  it('reads list when the only offer equals the list price', () => {
    const result = one([compiled({ ruleId: 'o', steps: [{ from: 1, effect: setPrice(10_000) }] })]);
    expect(result.outcome).toBe('list');
    expect(verdicts(result)).toEqual({ 'o-v1': 'not_better_than_base' });
  });

  it.each([
    ['the lowest price wins over priority', [['x', 9, amountOff(100)], ['y', 1, amountOff(200)]], 'y-v1'],
    ['at one price the higher priority wins', [['x', 1, amountOff(200)], ['y', 9, amountOff(200)]], 'y-v1'],
    ['at one price and priority the smaller rule id wins', [['y', 4, amountOff(200)], ['x', 4, amountOff(200)]], 'x-v1'],
  ] as const)('competing offers: %s', (_, offers, winner) => {
    const result = one(offers.map(([ruleId, priority, effect]) => compiled({ ruleId, priority, steps: [{ from: 1, effect }] })));
    expect(result).toMatchObject({ outcome: 'rule', versionId: winner });
    const loser = offers.map(([ruleId]) => `${ruleId}-v1`).find((id) => id !== winner)!;
    expect(verdicts(result)[loser]).toBe(`lost_to:${winner}`);
  });
});

describe('the eco-part', () => {
  it.each([
    ['100 % off leaves the eco-part', percentOff(10_000), 150],
    ['a set price below the eco-part gives the eco-part', setPrice(100), 150],
    ['an amount off larger than the price gives the eco-part', amountOff(50_000), 150],
    ['a percent off moves only the part above the eco-part', percentOff(5_000), 150 + 4_925],
  ])('%s', (_, effect, price) => {
    expect(one([compiled({ steps: [{ from: 1, effect }] })], { ecoPartUnitTtcCents: 150 })).toMatchObject({ unitTtcCents: price });
  });
});

describe('ladders', () => {
  const two = (grouping: 'article' | 'variant') =>
    evaluatePriceRules(
      [engineLine({ key: 0, variantId: 's', quantity: 2 }), engineLine({ key: 1, variantId: 'm', quantity: 2 })],
      context,
      [compiled({ grouping, steps: [{ from: 3, effect: percentOff(1000) }] })],
      { trace: true },
    );

  it('counts every size of the article when grouped by article', () => {
    expect(two('article').map((r) => r.outcome)).toEqual(['rule', 'rule']);
  });

  it('counts each size alone when grouped by variant', () => {
    const results = two('variant');
    expect(results.map((r) => r.outcome)).toEqual(['list', 'list']);
    expect(results[0]!.trace!.candidates[0]).toMatchObject({ verdict: 'step_not_reached', quantity: 2 });
  });

  it('selects the last step reached', () => {
    const steps = [{ from: 2, effect: percentOff(500) }, { from: 5, effect: percentOff(1000) }, { from: 10, effect: percentOff(1500) }];
    expect([1, 2, 9, 10].map((quantity) => one([compiled({ steps })], { quantity }))).toMatchObject([
      { outcome: 'list' },
      { stepFrom: 2, unitTtcCents: 9_500 },
      { stepFrom: 5, unitTtcCents: 9_000 },
      { stepFrom: 10, unitTtcCents: 8_500 },
    ]);
  });

  it('counts a manual-price line in the quantity of the other lines but never prices it', () => {
    const results = evaluatePriceRules(
      [engineLine({ key: 0, quantity: 1 }), engineLine({ key: 1, quantity: 2, eligibility: 'manual_price', listUnitTtcCents: 5_000 })],
      context,
      [compiled({ steps: [{ from: 3, effect: percentOff(1000) }] })],
    );
    expect(results).toMatchObject([{ outcome: 'rule', unitTtcCents: 9_000 }, { outcome: 'list', eligibility: 'manual_price', listUnitTtcCents: 5_000 }]);
  });

  it('leaves excluded lines out of the quantities', () => {
    const results = evaluatePriceRules(
      [engineLine({ key: 0, quantity: 1 }), engineLine({ key: 1, quantity: 5, eligibility: 'excluded' })],
      context,
      [compiled({ steps: [{ from: 3, effect: percentOff(1000) }] })],
    );
    expect(results.map((r) => r.outcome)).toEqual(['list', 'list']);
  });

  it('makes a line without an article a group of its own', () => {
    const results = evaluatePriceRules(
      [engineLine({ key: 0, productId: null, quantity: 2 }), engineLine({ key: 1, productId: null, quantity: 2 })],
      context,
      [compiled({ steps: [{ from: 3, effect: percentOff(1000) }] })],
    );
    expect(results.map((r) => r.outcome)).toEqual(['list', 'list']);
  });
});

describe('scope and conditions', () => {
  const scoped = (scope: unknown) => one([compiled({ scope })], { productId: 'P1', variantId: 'V1', gpcCategoryId: 42, brandId: 'Velo' }).outcome;

  it.each([
    [{ kind: 'products', productIds: ['p1'] }, 'rule'],
    [{ kind: 'variants', variantIds: ['v1'] }, 'rule'],
    [{ kind: 'brands', brandIds: ['VELO'] }, 'rule'],
    [{ kind: 'categories', gpcCategoryIds: [42] }, 'rule'],
    [{ kind: 'categories', gpcCategoryIds: [41] }, 'list'],
    [{ kind: 'categories', gpcCategoryIds: [42], exceptProductIds: ['p1'] }, 'list'],
    [{ kind: 'all', exceptProductIds: ['P1'] }, 'list'],
    [{ kind: 'targets', include: { productIds: ['p1'] }, exclude: { brandIds: ['velo'] } }, 'list'],
    [{ kind: 'catalogue', exclude: { variantIds: ['v2'] } }, 'rule'],
  ])('scope %j gives %s', (scope, outcome) => {
    expect(scoped(scope)).toBe(outcome);
  });

  it('reaches the leaves under a classification branch', () => {
    const leavesOf = (id: number) => (id === 10 ? [42, 43] : [id]);
    const version = compiled({ scope: { kind: 'categories', gpcCategoryIds: [10] } }, leavesOf);
    expect(one([version], { gpcCategoryId: 43 }).outcome).toBe('rule');
    expect(one([version], { gpcCategoryId: 10 }).outcome).toBe('list');
  });

  it.each([
    [{ from: '2026-06-15', to: null }, '2026-06-15', true],
    [{ from: null, to: '2026-06-15' }, '2026-06-15', true],
    [{ from: '2026-06-16', to: null }, '2026-06-15', false],
    [{ from: '2026-06-01', to: '2026-06-14' }, '2026-06-15', false],
    [{ from: '2026-06-01', to: '2026-06-30' }, null, false],
  ])('a window %j on day %s holds: %s', (params, businessDay, holds) => {
    const result = one([compiled({ conditions: [{ kind: 'date_window', params }] })], {}, { businessDay });
    expect(result.outcome).toBe(holds ? 'rule' : 'list');
    if (!holds) expect(verdicts(result)['r1-v1']).toBe('condition_failed:date_window');
  });

  it('fails a group condition without a customer group and never announces it', () => {
    const version = compiled({ conditions: [{ kind: 'customer_group', params: { groupIds: ['Pros'] } }] });
    expect(verdicts(one([version]))['r1-v1']).toBe('condition_failed:customer_group');
    expect(version).toMatchObject({ announceable: false });
    expect(one([version], {}, { customerGroupId: 'PROS' })).toMatchObject({ outcome: 'rule', announcesReduction: false, referenceUnitTtcCents: null });
  });

  it('reports the first failing condition in order', () => {
    const version = compiled({
      conditions: [
        { kind: 'date_window', params: { from: '2027-01-01' } },
        { kind: 'customer_group', params: { groupId: 'pros' } },
      ],
    });
    expect(verdicts(one([version]))['r1-v1']).toBe('condition_failed:date_window');
  });
});

describe('inert versions', () => {
  const broken = (definition: unknown, phase = 'competing') => inertReason(versionRecord({ definition, phase }));
  const ladder = (effect: unknown, steps?: unknown) => ({ measure: 'quantity', grouping: 'article', steps: steps ?? [{ from: 1, effect }] });
  const good = { scope: { kind: 'catalogue' }, conditions: [], ladder: ladder(percentOff(100)) };

  it('says inactive before anything else is looked at', () => {
    expect(inertReason(versionRecord({ active: false, phase: 'sideways', definition: 'nonsense' }))).toBe('inactive');
  });

  it.each([
    ['phase', { ...good }, 'sideways', 'unknown_phase:sideways'],
    ['scope', { ...good, scope: { kind: 'products', productIds: [] } }, 'competing', 'invalid_scope'],
    ['scope before conditions', { ...good, scope: null, conditions: 'x' }, 'competing', 'invalid_scope'],
    ['conditions not a list', { ...good, conditions: {} }, 'competing', 'invalid_conditions'],
    ['more than ten conditions', { ...good, conditions: Array.from({ length: 11 }, () => ({ kind: 'date_window', params: { from: '2026-01-01' } })) }, 'competing', 'invalid_conditions'],
    ['condition kind', { ...good, conditions: [{ kind: 'weather', params: {} }] }, 'competing', 'unknown_condition:weather'],
    ['condition params', { ...good, conditions: [{ kind: 'date_window', params: { from: '2026-02-30' } }] }, 'competing', 'invalid_condition:date_window'],
    ['conditions before the ladder', { ...good, conditions: [{ kind: 'customer_group', params: { groupIds: [] } }], ladder: null }, 'competing', 'invalid_condition:customer_group'],
    ['ladder shape', { ...good, ladder: ladder(null, [{ from: 3, effect: percentOff(1) }, { from: 3, effect: percentOff(2) }]) }, 'competing', 'invalid_ladder'],
    ['effect kind', { ...good, ladder: ladder({ kind: 'free_beer', params: {} }) }, 'competing', 'unknown_effect:free_beer'],
    ['effect params', { ...good, ladder: ladder({ kind: 'percent_off', params: { basisPoints: 10_001 } }) }, 'competing', 'invalid_effect:percent_off'],
    ['effect in phase', { ...good, ladder: ladder(percentIncrease(100)) }, 'competing', 'effect_not_allowed_in_phase:percent_increase'],
    ['effect in base phase', { ...good, ladder: ladder(percentOff(100)) }, 'base', 'effect_not_allowed_in_phase:percent_off'],
  ])('%s', (_, definition, phase, reason) => {
    expect(broken(definition, phase)).toBe(reason);
  });

  it('lists an inert version as such on every eligible line', () => {
    const version = compiled({ phase: 'later' });
    expect(version).toMatchObject({ inert: 'unknown_phase:later', phase: null });
    expect(verdicts(one([version]))).toEqual({ 'r1-v1': 'inert:unknown_phase:later' });
  });
});

describe('reduction announcement', () => {
  const reference = () => 12_000;

  it('announces an open offer from the first unit with its reference price when above the price', () => {
    const [result] = evaluatePriceRules([engineLine()], context, [compiled({})], { reference });
    expect(result).toMatchObject({ announcesReduction: true, referenceUnitTtcCents: 12_000, unitTtcCents: 9_000 });
    const [below] = evaluatePriceRules([engineLine()], context, [compiled({})], { reference: () => 8_000 });
    expect(below).toMatchObject({ announcesReduction: true, referenceUnitTtcCents: null });
  });

  it('does not announce a ladder from 2, nor a base price', () => {
    const ladder = evaluatePriceRules([engineLine({ quantity: 2 })], context, [compiled({ steps: [{ from: 2, effect: percentOff(1000) }] })], { reference })[0];
    const base = evaluatePriceRules([engineLine()], context, [compiled({ phase: 'base', steps: [{ from: 1, effect: setPrice(5_000) }] })], { reference })[0];
    expect([ladder, base]).toMatchObject([{ announcesReduction: false, referenceUnitTtcCents: null }, { announcesReduction: false }]);
  });

  it.each([
    [10_000, 9_000, -1000],
    [3, 2, -3333],
    [30_000, 29_999, null],
    [10_000, 10_000, null],
    [null, 5_000, null],
  ])('from %s to %s reads %s basis points', (referenceCents, price, points) => {
    expect(reductionBasisPoints(referenceCents, price)).toBe(points);
  });
});

describe('determinism', () => {
  const pool: CompiledPriceRuleVersion[] = [
    compiled({ ruleId: 'a', phase: 'base', priority: 2, steps: [{ from: 1, effect: percentIncrease(500) }] }),
    compiled({ ruleId: 'b', phase: 'base', priority: 2, steps: [{ from: 1, effect: setPrice(9_990) }] }),
    compiled({ ruleId: 'c', priority: 1, steps: [{ from: 2, effect: percentOff(1500) }] }),
    compiled({ ruleId: 'd', priority: 1, steps: [{ from: 1, effect: amountOff(1_500) }] }),
    compiled({ ruleId: 'e', priority: 3, grouping: 'variant', steps: [{ from: 1, effect: amountOff(1_500) }] }),
    compiled({ ruleId: 'f', active: false }),
    compiled({ ruleId: 'g', scope: { kind: 'products', productIds: ['p2'] }, steps: [{ from: 1, effect: setPrice(100) }] }),
  ];
  const lines = [
    engineLine({ key: 0, variantId: 's', quantity: 1 }),
    engineLine({ key: 1, variantId: 'm', quantity: 1, listUnitTtcCents: 12_345, ecoPartUnitTtcCents: 55 }),
    engineLine({ key: 2, productId: 'p2', quantity: 3, listUnitTtcCents: 999 }),
  ];

  it('gives the same prices, verdicts and traces whatever order the versions arrive in', () => {
    const expected = evaluatePriceRules(lines, context, pool, { trace: true });
    fc.assert(
      fc.property(fc.shuffledSubarray(pool, { minLength: pool.length, maxLength: pool.length }), (shuffled) => {
        expect(evaluatePriceRules(lines, context, shuffled, { trace: true })).toEqual(expected);
      }),
    );
    // Line 0 reaches the 2-unit step through its sibling size: the 15 % offer beats the amounts off.
    expect(expected[0]).toMatchObject({ versionId: 'c-v1', baseVersionId: 'a-v1', unitTtcCents: 8_925 });
  });

  it('finds a version in a line\'s scope exactly when the scope contains the line', () => {
    const ids = (prefix: string) => fc.uniqueArray(fc.constantFrom(...[1, 2, 3].map((n) => `${prefix}${n}`)), { minLength: 1, maxLength: 2 });
    const set = fc.record(
      { productIds: ids('p'), variantIds: ids('v'), gpcCategoryIds: fc.uniqueArray(fc.constantFrom(1, 2, 3), { minLength: 1, maxLength: 2 }), brandIds: ids('b') },
      { requiredKeys: [] },
    ).filter((side) => Object.keys(side).length > 0);
    const scope = fc.oneof(
      fc.record({ kind: fc.constant('catalogue'), exclude: set }, { requiredKeys: ['kind'] }),
      fc.record({ kind: fc.constant('targets'), include: set, exclude: set }, { requiredKeys: ['kind', 'include'] }),
    );
    const pick = <T,>(values: T[]) => fc.option(fc.constantFrom(...values), { nil: null });
    const line = fc.record({ productId: pick(['p1', 'P2', 'p3']), variantId: pick(['v1', 'v2']), gpcCategoryId: pick([1, 2, 3]), brandId: pick(['B1', 'b2']) });
    fc.assert(
      fc.property(fc.array(scope, { minLength: 1, maxLength: 6 }), line, (scopes, article) => {
        const versions = scopes.map((sketch, index) => compiled({ ruleId: `r${index}`, scope: sketch }));
        const [result] = evaluatePriceRules([engineLine(article)], context, versions, { trace: true });
        for (const [index, version] of versions.entries()) {
          const reached = version.inert === null && scopeContains(version.scope, article);
          expect(result!.trace!.candidates[index]!.verdict === 'out_of_scope').toBe(!reached);
        }
      }),
    );
  });
});
