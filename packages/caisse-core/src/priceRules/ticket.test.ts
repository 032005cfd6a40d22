import { describe, expect, it } from 'vitest';
import type { ProductRecord } from '../catalogue/productRecord.ts';
import type { CompiledPriceRuleVersion } from './compile.ts';
import { displayPriceOf, type DisplayedArticle } from './displayPrice.ts';
import type { PriceRulebook } from './rulebook.ts';
import { amountOff, compiled, percentOff, setPrice } from './testing.ts';
import { applyPriceRulesToTicket, type RuleArticle, type RuleTicketLine, type TicketCustomer } from './ticket.ts';

const article = (id: string, extra: Partial<DisplayedArticle> = {}): DisplayedArticle => ({
  id, type: 'consumable', price_cents: 10_000, eco_part_ttc_cents: 0, gpc_category_id: null, brand: null, variants: [], ...extra,
});

const book = (versions: readonly CompiledPriceRuleVersion[], references: PriceRulebook['references'] = []): PriceRulebook => ({
  versions, references, business_day: '2026-06-15', server_time: '2026-06-15T10:00:00.000Z', next_change_at: null,
});

const line = (overrides: Partial<RuleTicketLine> = {}): RuleTicketLine => ({ product: article('p1'), quantity: 1, unit_ttc_cents: 10_000, ...overrides });

function apply(lines: RuleTicketLine[], rulebook: PriceRulebook | null, customer: TicketCustomer | null = null, articles: RuleArticle[] = [article('p1')]) {
  return applyPriceRulesToTicket({ lines, rulebook, customer, currency: 'EUR', articleOf: (id) => articles.find((a) => a.id === id) ?? null });
}

const tenOff = book([compiled({ ruleId: 'promo', label: 'Promo', steps: [{ from: 1, effect: percentOff(1000) }] })]);

describe('eligibility of ticket lines', () => {
  it.each<[string, Partial<RuleTicketLine>, number | null]>([
    ['a catalogue line takes the rule price', {}, 9_000],
    ['a pack member keeps its price', { packGroup: { packKey: 'pack-1' } }, 10_000],
    ['a deposit article keeps its price', { product: article('p1', { type: 'system_deposit' }) }, 10_000],
    ['a free sale keeps its price', { product: article('p1', { type: 'system_free_sale' }) }, 10_000],
    ['a line without a price stays without', { unit_ttc_cents: null }, null],
    ['a negative price stays', { unit_ttc_cents: -500 }, -500],
    ['a manual origin keeps its price', { priceOrigin: 'manual' }, 10_000],
    ['a price that is not the catalogue price counts as manual', { unit_ttc_cents: 9_500 }, 9_500],
    ['a unit sold apart at its own price keeps it', { soldApart: { ownPrice: 8_000 }, unit_ttc_cents: 10_000 }, 10_000],
    ['the variant price counts as catalogue', { variant: { id: 'v', price_cents: 12_000 }, unit_ttc_cents: 12_000 }, 10_800],
  ])('%s', (_, overrides, price) => {
    const [priced] = apply([line(overrides)], tenOff);
    expect(priced!.unit_ttc_cents).toBe(price);
  });

  it('records the rule on the line and prices again from the list price, never from the rule price', () => {
    const [first] = apply([line()], tenOff);
    expect(first!.rulePrice).toEqual({ ruleId: 'promo', versionId: 'promo-v1', label: 'Promo', listUnitTtcCents: 10_000, stepFrom: 1, referenceUnitTtcCents: null, reductionBasisPoints: null });
    const [again] = apply([first!], tenOff);
    expect(again!.unit_ttc_cents).toBe(9_000);
    const [gone] = apply([first!], book([]));
    expect(gone).toMatchObject({ unit_ttc_cents: 10_000, rulePrice: null });
    const [typed] = apply([{ ...first!, unit_ttc_cents: 7_500, priceOrigin: 'manual' }], tenOff);
    expect(typed).toMatchObject({ unit_ttc_cents: 7_500, rulePrice: null });
  });

  it('carries the reference price and the reduction of an announced offer', () => {
    const rulebook = book(tenOff.versions, [{ product_id: 'p1', variant_id: null, version_id: 'promo-v1', reference_unit_ttc_cents: 11_000 }]);
    const [priced] = apply([line({ variant: { id: 'v', price_cents: null } })], rulebook);
    expect(priced!.rulePrice).toMatchObject({ referenceUnitTtcCents: 11_000, reductionBasisPoints: -1818 });
  });

  it('gives the group price only to a customer of the group who is not anonymised', () => {
    const groupBook = book([compiled({ conditions: [{ kind: 'customer_group', params: { groupIds: ['pros'] } }] })]);
    const customer = { id: 'c1', customerGroupId: 'pros', anonymized: false };
    expect(apply([line()], groupBook, customer)[0]!.unit_ttc_cents).toBe(9_000);
    expect(apply([line()], groupBook, { ...customer, anonymized: true })[0]!.unit_ttc_cents).toBe(10_000);
    expect(apply([line()], groupBook, null)[0]!.unit_ttc_cents).toBe(10_000);
  });

  it('reads the classification and brand from the live article', () => {
    const brandBook = book([compiled({ scope: { kind: 'brands', brandIds: ['velo'] } })]);
    expect(apply([line()], brandBook, null, [article('p1', { brand: 'Velo' })])[0]!.unit_ttc_cents).toBe(9_000);
    expect(apply([line()], brandBook, null, [article('p1', { brand: 'Autre' })])[0]!.unit_ttc_cents).toBe(10_000);
  });
});

describe('frozen quote prices', () => {
  const frozen = {
    unitTtcCents: 7_000,
    rulePrice: { ruleId: 'old', versionId: 'old-v1', label: 'Ancienne', listUnitTtcCents: 10_000, stepFrom: 1, referenceUnitTtcCents: null, reductionBasisPoints: null },
    quantity: 2, variantId: null, listUnitTtcCents: 10_000, customerId: 'c1',
  };
  const customer = { id: 'c1', customerGroupId: null, anonymized: false };

  it('keeps the quote price while the line is as quoted, even without rules', () => {
    for (const rulebook of [tenOff, book([]), null]) {
      expect(apply([line({ quantity: 2, quoteFrozenRule: frozen, priceOrigin: 'catalogue' })], rulebook, customer)[0]).toMatchObject({ unit_ttc_cents: 7_000, rulePrice: frozen.rulePrice });
    }
  });

  it.each<[string, Partial<RuleTicketLine>, TicketCustomer | null]>([
    ['another quantity', { quantity: 3 }, customer],
    ['another customer', {}, { ...customer, id: 'c2' }],
    ['another variant', { variant: { id: 'v', price_cents: null } }, customer],
    ['a manual price', { priceOrigin: 'manual' }, customer],
  ])('lets the rules price again on %s', (_, overrides, who) => {
    const [priced] = apply([line({ quantity: 2, quoteFrozenRule: frozen, ...overrides })], tenOff, who);
    expect(priced!.unit_ttc_cents).not.toBe(7_000);
  });
});

describe('nudges', () => {
  const ladder = (next: number) => book([compiled({ ruleId: 'tiers', steps: [{ from: 1, effect: percentOff(500) }, { from: next, effect: percentOff(1000) }] })]);

  it.each([
    [5, { missing: 3, unitTtcCents: 9_000, step: { kind: 'percent', value: 1000 } }],
    [6, null],
  ])('two units under a ladder whose next step is at %i', (next, nudge) => {
    expect(apply([line({ quantity: 2 })], ladder(next))[0]!.nudge).toEqual(nudge);
  });

  it('nudges towards a step not reached yet, counted over the article', () => {
    const rulebook = book([compiled({ steps: [{ from: 3, effect: amountOff(1_000) }] })]);
    const lines = [line({ variant: { id: 's', price_cents: null } }), line({ variant: { id: 'm', price_cents: null } })];
    expect(apply(lines, rulebook).map((priced) => priced.nudge)).toEqual([
      { missing: 1, unitTtcCents: 9_000, step: { kind: 'amount', value: 1_000 } },
      { missing: 1, unitTtcCents: 9_000, step: { kind: 'amount', value: 1_000 } },
    ]);
  });

  it('names the price when the step sets one', () => {
    const rulebook = book([compiled({ steps: [{ from: 2, effect: setPrice(8_000) }] })]);
    expect(apply([line()], rulebook)[0]!.nudge).toEqual({ missing: 1, unitTtcCents: 8_000, step: { kind: 'price', value: 8_000 } });
  });

  it('gives none when more units would not lower the price', () => {
    const rulebook = book([
      compiled({ ruleId: 'a', steps: [{ from: 1, effect: percentOff(3000) }] }),
      compiled({ ruleId: 'b', steps: [{ from: 2, effect: percentOff(1000) }] }),
    ]);
    expect(apply([line()], rulebook)[0]!.nudge).toBeNull();
  });
});

describe('display price', () => {
  const display = (item: DisplayedArticle, rulebook: PriceRulebook | null, variantId?: string, articles: RuleArticle[] = []) =>
    displayPriceOf(item, { rulebook, currency: 'EUR', variantId, articleOf: (id) => articles.find((a) => a.id === id) ?? null });
  const sized = article('p1', { variants: [{ id: 's', price_cents: null }, { id: 'xl', price_cents: 12_000 }] });

  it.each<[string, DisplayedArticle, PriceRulebook | null, string | undefined, object]>([
    ['an article alone at its price', article('p1'), null, undefined, { unitTtcCents: 10_000, from: false, label: null }],
    ['sizes at different prices read "from" the lowest', sized, null, undefined, { unitTtcCents: 10_000, from: true }],
    ['a given size is priced alone', sized, tenOff, 'xl', { unitTtcCents: 10_800, from: false, label: 'Promo' }],
    ['an offer on one size only', sized, book([compiled({ scope: { kind: 'variants', variantIds: ['xl'] }, steps: [{ from: 1, effect: setPrice(9_000) }] })]), undefined, { unitTtcCents: 9_000, from: true }],
    ['a ladder from 2 does not lower a one-unit price', article('p1'), book([compiled({ steps: [{ from: 2, effect: percentOff(1000) }] })]), undefined, { unitTtcCents: 10_000, label: null }],
    ['a size without any price makes it "from"', article('p1', { price_cents: null, variants: [{ id: 's', price_cents: null }, { id: 'm', price_cents: 5_000 }] }), null, undefined, { unitTtcCents: 5_000, from: true }],
  ])('%s', (_, item, rulebook, variantId, expected) => {
    expect(display(item, rulebook, variantId)).toMatchObject(expected);
  });

  it('announces the reduction of the winning offer', () => {
    const rulebook = book(tenOff.versions, [{ product_id: 'p1', variant_id: null, version_id: 'promo-v1', reference_unit_ttc_cents: 10_000 }]);
    expect(display(article('p1'), rulebook)).toEqual({ unitTtcCents: 9_000, from: false, referenceUnitTtcCents: 10_000, reductionBasisPoints: -1000, label: 'Promo' });
  });

  it('prices a pack at its cheapest choices', () => {
    const parts = [article('a', { price_cents: 3_000 }), article('b', { price_cents: 2_000 })];
    const components = article('pack', {
      price_cents: null,
      pack: { pricing_mode: 'components', slots: [{ name: 'Roue', quantity: 2, options: [{ product_id: 'a' }, { product_id: 'b' }] }, { name: 'Selle', quantity: 1, options: [{ product_id: 'a', price_override_cents: 1_500 }] }] },
    });
    const fixed = article('pack', {
      price_cents: 20_000,
      pack: { pricing_mode: 'fixed', slots: [{ name: 'Roue', quantity: 1, options: [{ product_id: 'a', extra_cents: 500 }, { product_id: 'b', extra_cents: -300 }] }] },
    });
    expect(display(components, tenOff, undefined, parts)).toMatchObject({ unitTtcCents: 2 * 2_000 + 1_500, from: true });
    expect(display(fixed, tenOff, undefined, parts)).toMatchObject({ unitTtcCents: 19_700, from: true });
  });
});

// The catalogue's article record is what the till hands over, unchanged.
const recordFits: [ProductRecord] extends [DisplayedArticle & RuleArticle] ? true : never = true;
void recordFits;
