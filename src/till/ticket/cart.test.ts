import { describe, expect, test } from 'vitest';
import { sampleProduct, sampleVariant } from '../../catalogue/testing/sample-product.ts';
import { addArticle, addPack, addUnit, packDraftOf, quantityOnTicket, setLineLabel, setLinePrice, stepPackQuantity, takeCataloguePrices, stepQuantity, undoPackRemoval, undoRemoval, type PackDraft } from './cart.ts';
import { BLANK_TICKET, lineIdentity, type TicketState } from './ticket-state.ts';

const bike = sampleProduct({ name: 'bike', price_cents: 50_000, stock_qty: 3, tracks_units: true, condition: 'new' });
const tube = sampleProduct({ name: 'tube', price_cents: 800, stock_qty: 4 });
const sized = sampleProduct({ name: 'jersey', variants: [sampleVariant({ label: 'M', stock_qty: 2, price_cents: 3_000 }), sampleVariant({ label: 'L', stock_qty: 0 })] });
const uncounted = sampleProduct({ name: 'service', stock_qty: null });

const must = <T extends { ok: true; ticket: TicketState } | { ok: false }>(result: T): TicketState => {
  if (!result.ok) throw new Error(`refused: ${JSON.stringify(result)}`);
  return (result as { ticket: TicketState }).ticket;
};

const tubePack = (slotQuantity: number): PackDraft => ({
  product: sampleProduct({ name: 'repair kit', type: 'pack' }),
  pricingMode: 'components',
  packPriceCents: 0,
  lineDiscount: null,
  choices: [{ slotPosition: 0, slotName: 'Tubes', slotQuantity, product: tube, variant: null, priceOverrideCents: null, extraCents: 0, trackedItemIds: [] }],
});

describe('the shelf ceiling', () => {
  test('counts lines, units sold apart and pack components of the same article', () => {
    // Two bikes: one plain, one used unit sold apart on its own line.
    let ticket = must(addArticle(BLANK_TICKET, bike, null));
    const used = addUnit(ticket, bike, null, { id: 'u-9', condition: 'used', price_cents: 30_000 });
    if (used.outcome !== 'added') throw new Error(used.outcome);
    ticket = used.ticket;
    expect(ticket.cart.map(lineIdentity)).toEqual(['bike', 'unit-u-9']);
    expect(quantityOnTicket(ticket, 'bike')).toBe(2);
    ticket = must(addArticle(ticket, bike, null));
    expect(addArticle(ticket, bike, null)).toEqual({ ok: false, reason: 'ceiling' });

    // A pack of two tubes and one loose tube take three of the four.
    let packed = must(addPack(BLANK_TICKET, tubePack(2)));
    packed = must(addArticle(packed, tube, null));
    expect(quantityOnTicket(packed, 'tube')).toBe(3);
    expect(addPack(packed, tubePack(2))).toEqual({ ok: false, reason: 'ceiling' });
    expect(must(addArticle(packed, tube, null)).cart[0]!.quantity).toBe(2);
  });

  test.each([
    ['a size counts on its own stock', sized, sized.variants[0]!, 2],
    ['an empty size takes nothing', sized, sized.variants[1]!, 0],
    ['uncounted stock has no ceiling', uncounted, null, 50],
    ['reservations come off what may be sold', sampleProduct({ name: 'held', stock_qty: 5, reserved_qty: 3 }), null, 2],
    ['the sellable part wins over the count', sampleProduct({ name: 'part', stock_qty: 5, sellable_qty: 1 }), null, 1],
  ])('%s', (_, product, variant, fits) => {
    let ticket = BLANK_TICKET;
    for (let added = 0; added < fits; added++) ticket = must(addArticle(ticket, product, variant));
    expect(addArticle(ticket, product, variant).ok).toBe(fits === 50);
  });

  test('is lifted while a special order is drafted', () => {
    const drafting: TicketState = { ...BLANK_TICKET, context: { kind: 'special_order', context: { expectedOn: '', notifyOnArrival: true } } };
    const ticket = must(addArticle(drafting, sized, sized.variants[1]!));
    expect(ticket.cart[0]!.quantity).toBe(1);
  });

  test('a pack grows only while every component has stock', () => {
    const ticket = must(addPack(BLANK_TICKET, tubePack(2)));
    const two = must(stepPackQuantity(ticket, 'pack-1', 1));
    expect(two.packs[0]!.quantity).toBe(2);
    expect(stepPackQuantity(two, 'pack-1', 1)).toEqual({ ok: false, reason: 'ceiling' });
  });
});

describe('serialised units', () => {
  test('fill empty slots first, refuse a unit already on the ticket, and a unit with its own price stays single', () => {
    let ticket = must(addArticle(BLANK_TICKET, bike, null));
    expect(ticket.cart[0]!.trackedItemIds).toEqual([null]);
    const first = addUnit(ticket, bike, null, { id: 'u-1', condition: 'new', price_cents: null });
    if (first.outcome !== 'added') throw new Error(first.outcome);
    ticket = first.ticket;
    expect(ticket.cart).toHaveLength(1);
    expect(ticket.cart[0]!.trackedItemIds).toEqual(['u-1']);
    expect(addUnit(ticket, bike, null, { id: 'u-1', condition: 'new', price_cents: null }).outcome).toBe('duplicate');

    const priced = addUnit(ticket, bike, null, { id: 'u-2', condition: 'new', price_cents: 45_000 });
    if (priced.outcome !== 'added') throw new Error(priced.outcome);
    const apart = priced.ticket.cart[1]!;
    expect(apart).toMatchObject({ key: 'unit-u-2', quantity: 1, unit_ttc_cents: 45_000, priceOrigin: 'manual', soldApart: { ownPrice: 45_000 } });
    expect(stepQuantity(priced.ticket, 'unit-u-2', 1)).toEqual({ ok: false, reason: 'single' });
  });

  test('slots follow the quantity down and up', () => {
    let ticket = must(addArticle(BLANK_TICKET, bike, null, { quantity: 2 }));
    const unit = addUnit(ticket, bike, null, { id: 'u-1', condition: null, price_cents: null });
    if (unit.outcome !== 'added') throw new Error(unit.outcome);
    ticket = must(stepQuantity(unit.ticket, 'bike', -1));
    expect(ticket.cart[0]!.trackedItemIds).toEqual(['u-1']);
    ticket = must(stepQuantity(ticket, 'bike', 2));
    expect(ticket.cart[0]!.trackedItemIds).toEqual(['u-1', null, null]);
  });
});

describe('undo of a removal', () => {
  const twoLines = must(addArticle(must(addArticle(BLANK_TICKET, tube, null)), sized, sized.variants[0]!));

  test('brings the line back where it stood', () => {
    const removal = stepQuantity(twoLines, 'tube', -1);
    if (!removal.ok || !removal.removed) throw new Error('not removed');
    expect(removal.ticket.cart.map(lineIdentity)).toEqual(['M']);
    expect(must(undoRemoval(removal.ticket, removal.removed)).cart.map(lineIdentity)).toEqual(['tube', 'M']);
  });

  test.each([
    ['taken when the article is back on the ticket', (ticket: TicketState) => must(addArticle(ticket, tube, null)), 'taken'],
    ['shelf when the stock went elsewhere', (ticket: TicketState) => must(addPack(ticket, tubePack(4))), 'shelf'],
  ])('is refused as %s', (_, meanwhile, reason) => {
    const twoTubes = must(addArticle(twoLines, tube, null));
    const removal = stepQuantity(twoTubes, 'tube', -2);
    if (!removal.ok || !removal.removed) throw new Error('not removed');
    expect(undoRemoval(meanwhile(removal.ticket), removal.removed)).toEqual({ ok: false, reason });
  });

  test('is refused when one of its units is back on another line', () => {
    const ticket = must(addArticle(BLANK_TICKET, bike, null));
    const unit = addUnit(ticket, bike, null, { id: 'u-1', condition: null, price_cents: null });
    if (unit.outcome !== 'added') throw new Error(unit.outcome);
    const removal = stepQuantity(unit.ticket, 'bike', -1);
    if (!removal.ok || !removal.removed) throw new Error('not removed');
    const used = addUnit(removal.ticket, bike, null, { id: 'u-1', condition: 'used', price_cents: null });
    if (used.outcome !== 'added') throw new Error(used.outcome);
    expect(undoRemoval(used.ticket, removal.removed)).toEqual({ ok: false, reason: 'taken' });
  });

  test('of a pack is refused once an identical pack is back', () => {
    const ticket = must(addPack(BLANK_TICKET, tubePack(1)));
    const removal = stepPackQuantity(ticket, 'pack-1', -1);
    if (!removal.ok || !removal.removed) throw new Error('not removed');
    const again = must(addPack(removal.ticket, tubePack(1)));
    expect(undoPackRemoval(again, removal.removed)).toEqual({ ok: false, reason: 'taken' });
    expect(must(undoPackRemoval(removal.ticket, removal.removed)).packs).toHaveLength(1);
  });
});

test('an identical pack adds to the quantity, another choice makes a new pack', () => {
  const ticket = must(addPack(must(addPack(BLANK_TICKET, tubePack(1))), tubePack(1)));
  expect(ticket.packs.map((pack) => [pack.key, pack.quantity])).toEqual([['pack-1', 2]]);
  const wide = sampleProduct({ name: 'wide tube', stock_qty: 1 });
  const draft = tubePack(1);
  const other = must(addPack(ticket, { ...draft, choices: [{ ...draft.choices[0]!, product: wide }] }));
  expect(other.packs.map((pack) => [pack.key, pack.quantity])).toEqual([['pack-1', 2], ['pack-2', 1]]);
});

test('a typed price leaves the catalogue and its rule; a label equal to the default name is dropped', () => {
  const ticket = must(addArticle(BLANK_TICKET, sized, sized.variants[0]!));
  const repriced = setLinePrice({ ...ticket, cart: [{ ...ticket.cart[0]!, rulePrice: { versionId: 'v' } as never }] }, 'M', 2_500);
  expect(repriced.cart[0]).toMatchObject({ unit_ttc_cents: 2_500, priceOrigin: 'manual', rulePrice: null });
  expect(setLineLabel(ticket, 'M', 'Maillot club').cart[0]!.customLabel).toBe('Maillot club');
  expect(setLineLabel(setLineLabel(ticket, 'M', 'Maillot club'), 'M', 'jersey - M').cart[0]).not.toHaveProperty('customLabel');
});

test('lines priced from the catalogue take its new price; typed prices and unchanged articles stay', () => {
  const ticket = must(addArticle(must(addArticle(must(addArticle(BLANK_TICKET, tube, null)), sized, sized.variants[0]!)), uncounted, null));
  const typed = setLinePrice(ticket, uncounted.id, 123);
  const cheaperTube = { ...tube, price_cents: 700 };
  const dearerJersey = { ...sized, variants: [{ ...sized.variants[0]!, price_cents: 3_200 }, sized.variants[1]!] };
  const catalogue = new Map([[tube.id, cheaperTube], [sized.id, dearerJersey], [uncounted.id, { ...uncounted, price_cents: 999 }]]);
  const taken = takeCataloguePrices(typed, (id) => catalogue.get(id));
  expect(taken.cart.map((line) => line.unit_ttc_cents)).toEqual([700, 3_200, 123]);
  expect(takeCataloguePrices(taken, (id) => catalogue.get(id))).toBe(taken);
  // An article gone from the catalogue keeps its line as it was, for the precheck to name it.
  expect(takeCataloguePrices(typed, () => undefined)).toBe(typed);
});

test('a pack article with its chosen options makes a pack draft with one choice per slot', () => {
  const saddle = sampleProduct({ name: 'saddle', tracks_units: true });
  const kit = sampleProduct({
    name: 'kit',
    type: 'pack',
    price_cents: 4_000,
    pack: { pricing_mode: 'fixed', slots: [{ name: 'Selle', quantity: 1, options: [] }, { name: 'Chambres', quantity: 2, options: [] }] },
  });
  const draft = packDraftOf(kit, [
    { product: saddle, priceOverrideCents: null, extraCents: 500 },
    { product: tube, priceOverrideCents: 700, extraCents: 0 },
  ]);
  expect(draft).toMatchObject({ pricingMode: 'fixed', packPriceCents: 4_000 });
  expect(draft.choices.map((choice) => [choice.slotPosition, choice.slotName, choice.slotQuantity, choice.product.id, choice.trackedItemIds])).toEqual([
    [0, 'Selle', 1, 'saddle', [null]],
    [1, 'Chambres', 2, 'tube', []],
  ]);
  expect(must(addPack(BLANK_TICKET, draft)).packs[0]!.key).toBe('pack-1');
});

test('a deposit or a quote being paid takes no lines, and a gift card sells only without context', () => {
  const deposit: TicketState = {
    ...BLANK_TICKET,
    context: { kind: 'deposit', context: { quoteId: 'q', quoteNumber: 'DEV-1', productId: 'd', amountCents: 1, shares: [], vatTreatment: 'standard', origin: 'quote' } },
  };
  expect(addArticle(deposit, tube, null)).toEqual({ ok: false, reason: 'barred' });
  expect(addPack(deposit, tubePack(1))).toEqual({ ok: false, reason: 'barred' });
  const returning: TicketState = { ...BLANK_TICKET, context: { kind: 'return', context: {} as never } };
  expect(addArticle(returning, tube, null).ok).toBe(true);
  const card = { expiresOn: null, physicalCode: null, customerId: null };
  expect(addArticle(returning, tube, null, { giftCard: card })).toEqual({ ok: false, reason: 'barred' });
  expect(addArticle(BLANK_TICKET, tube, null, { giftCard: card }).ok).toBe(true);
});
