// evaluatePriceRules on a 50-line ticket against rulebooks of 125 to 1,000 versions, against the
// same ticket with an empty rulebook (the floor). Prints time per evaluation, the ratio to the
// floor and the time per version, so that growth with the number of versions can be read.
import { compilePriceRuleVersion, evaluatePriceRules, type CompiledPriceRuleVersion, type EngineContext, type EngineLine, type PriceEffect } from '@tarvo/caisse-core';
import { measure } from '../support/measure.ts';

const context: EngineContext = { businessDay: '2026-06-15', customerGroupId: 'pros', currency: 'EUR' };
const PRODUCTS = 2_000;

const ticket: EngineLine[] = Array.from({ length: 50 }, (_, index) => ({
  key: index,
  productId: `p${(index * 37) % PRODUCTS}`,
  variantId: index % 3 === 0 ? `v${index}` : null,
  gpcCategoryId: 10_000 + (index % 40),
  brandId: `brand-${index % 25}`,
  quantity: 1 + (index % 4),
  listUnitTtcCents: 990 + ((index * 7919) % 50_000),
  ecoPartUnitTtcCents: index % 5 === 0 ? 150 : 0,
  eligibility: index % 10 === 9 ? 'manual_price' : 'eligible',
}));

const EFFECTS: [string, PriceEffect][] = [
  ['competing', { kind: 'percent_off', params: { basisPoints: 1_500 } }],
  ['competing', { kind: 'amount_off', params: { amountCents: 200 } }],
  ['base', { kind: 'percent_increase', params: { basisPoints: 500 } }],
  ['competing', { kind: 'set_unit_price', params: { unitTtcCents: 1_990 } }],
];

/** A mix of scopes (articles, brands, categories, whole catalogue), windows, groups and ladders. */
function rulebook(size: number): CompiledPriceRuleVersion[] {
  return Array.from({ length: size }, (_, index) => {
    const [phase, effect] = EFFECTS[index % EFFECTS.length]!;
    const scopes = [
      { kind: 'products', productIds: Array.from({ length: 20 }, (_, k) => `p${(index * 13 + k) % PRODUCTS}`) },
      { kind: 'brands', brandIds: [`brand-${index % 30}`] },
      { kind: 'categories', gpcCategoryIds: [10_000 + (index % 60)], exceptProductIds: [`p${index}`] },
      { kind: 'all', exceptProductIds: [`p${index}`] },
    ];
    const conditions = [
      [],
      [{ kind: 'date_window', params: { from: '2026-06-01', to: '2026-06-30' } }],
      [{ kind: 'customer_group', params: { groupIds: ['pros', 'club'] } }],
    ];
    return compilePriceRuleVersion(
      {
        ruleId: `rule-${String(index).padStart(5, '0')}`,
        versionId: `version-${index}`,
        label: `Rule ${index}`,
        priority: index % 7,
        active: index % 50 !== 49,
        phase,
        definition: {
          scope: scopes[index % scopes.length],
          conditions: conditions[index % conditions.length],
          ladder: { measure: 'quantity', grouping: index % 2 ? 'article' : 'variant', steps: [{ from: 1 + (index % 3), effect }] },
        },
      },
      (id) => [id],
    );
  });
}

let sink = 0;
const floor = measure(() => (sink += evaluatePriceRules(ticket, context, []).length));
console.log(`evaluatePriceRules 50 lines, empty rulebook (floor): ${(floor / 1000).toFixed(1)} µs`);
for (const size of [125, 250, 500, 1_000]) {
  const versions = rulebook(size);
  const time = measure(() => (sink += evaluatePriceRules(ticket, context, versions).length));
  console.log(
    `evaluatePriceRules 50 lines, ${String(size).padStart(4)} versions: ${(time / 1000).toFixed(1)} µs, ` +
      `${(time / size).toFixed(0)} ns/version, ratio to floor ${(time / floor).toFixed(0)}×`,
  );
}
if (sink === 0.5) console.log(sink);
