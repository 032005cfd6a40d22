import { countryProfileOf, DEFAULT_TRADE_IN_PRESET } from '@tarvo/caisse-core';
import { describe, expect, test } from 'vitest';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { displayTradeIn, editTradeInDraft, linkTradeInArticle, newTradeInDraft, toCollectCents, tradeInRefusal, wireTradeIn, type TradeInDraft, type TradeInFacts } from './trade-in-drafts.ts';

const ready = (id: string, extra: Partial<TradeInDraft> = {}): TradeInDraft => ({
  ...linkTradeInArticle({ ...newTradeInDraft(id, DEFAULT_TRADE_IN_PRESET), brand: 'Lapierre', model: 'Sensium', valueCents: 12_000, resalePriceCents: 25_000 }, { product_id: 'p-used', name: 'Lapierre Sensium' }),
  ...extra,
});

const seller = {
  seller_kind: 'private' as const,
  full_name: 'Camille Martin',
  address_line: '3 rue des Lilas',
  postal_code: '69003',
  city: 'Lyon',
  country_code: 'FR',
  id_document_kind: 'passport' as const,
  id_document_number: '19AB12345',
  id_document_issued_on: '2019-05-02',
};

const bike = sampleProduct({ name: 'Vélo neuf', price_cents: 50_000 });
const facts = (extra: Partial<TradeInFacts> = {}): TradeInFacts => ({
  drafts: [ready('a')],
  mayTradeIn: true,
  training: false,
  contextTrait: 'allowed',
  cart: [{ product: bike }],
  totalCents: 50_000,
  seller,
  usedGoods: countryProfileOf('FR').usedGoods,
  today: '2026-12-27',
  ...extra,
});

describe('a draft', () => {
  test.for([
    ['the kind', { kind: 'ski' }, false],
    ['the brand', { brand: 'Peugeot' }, false],
    ['the model', { model: 'Sensium 500' }, false],
    ['the value', { valueCents: 9000 }, true],
    ['the serial', { serialNumber: 'WTU-1' }, true],
  ] as const)('changing %s keeps the article link: %s', ([, change, kept]) => {
    const edited = editTradeInDraft(ready('a'), change);
    expect([edited.productId !== null, edited.articleName !== null, edited.confirmed]).toEqual([kept, kept, kept]);
  });

  test('goes on the wire without its blank fields', () => {
    expect(wireTradeIn(ready('a', { serialNumber: '  ', fnuciNumber: ' FC-9 ', note: '' }))).toEqual({
      product_id: 'p-used', fnuci_number: 'FC-9', condition: 'used', value_cents: 12_000, resale_price_cents: 25_000, kind: 'bike', brand: 'Lapierre', model: 'Sensium',
    });
  });
});

describe('refusals before paying', () => {
  test.for([
    ['nothing to refuse', {}, null],
    ['no right', { mayTradeIn: false, training: true }, { scope: 'ticket', reason: 'forbidden' }],
    ['training, before a gift-card line', { training: true, cart: [{ product: bike, giftCard: { mode: 'new' } as never }] }, { scope: 'ticket', reason: 'training' }],
    ['a booking balance', { contextTrait: 'booking_balance' }, { scope: 'ticket', reason: 'context' }],
    ['an exchange follows its own rules', { contextTrait: 'exchange' }, null],
    ['a gift card sold beside it', { cart: [{ product: bike }, { product: bike, giftCard: { mode: 'new' } as never }] }, { scope: 'ticket', reason: 'gift_card_line' }],
    ['a system line', { cart: [{ product: sampleProduct({ name: 'Acompte', is_system: true }) }] }, { scope: 'ticket', reason: 'system_line' }],
    ['eleven drafts', { drafts: Array.from({ length: 11 }, (_, index) => ready(`d${index}`, { valueCents: 100 })) }, { scope: 'ticket', reason: 'too_many_objects' }],
    ['a draft without value', { drafts: [ready('a'), ready('b', { valueCents: 0 })] }, { scope: 'draft', index: 1, reason: 'value_missing' }],
    ['a draft unlinked by a new model', { drafts: [editTradeInDraft(ready('a'), { model: 'Autre' })] }, { scope: 'draft', index: 0, reason: 'unconfirmed' }],
    ['a draft the wire refuses', { drafts: [ready('a', { serialNumber: 'S'.repeat(121) })] }, { scope: 'draft', index: 0, reason: 'invalid' }],
    ['one marking number twice', { drafts: [ready('a', { fnuciNumber: 'FC-1', valueCents: 100 }), ready('b', { fnuciNumber: 'fc-1', valueCents: 100 })] }, { scope: 'draft', index: 1, reason: 'duplicate_marking' }],
    ['one serial twice on one article', { drafts: [ready('a', { serialNumber: 'S1', valueCents: 100 }), ready('b', { serialNumber: 'S1', valueCents: 100 })] }, { scope: 'draft', index: 1, reason: 'duplicate_serial' }],
    ['a unit the shop knows as another customer\'s', { ownItems: new Map([['a', { known: true, owner_customer_id: 'c-2', in_stock: false }]]), customerId: 'c-1' }, { scope: 'draft', index: 0, reason: 'not_owned' }],
    ['a known unit without a customer on the ticket', { ownItems: new Map([['a', { known: true, owner_customer_id: 'c-2', in_stock: false }]]) }, { scope: 'draft', index: 0, reason: 'not_owned' }],
    ['a unit still on the shelf', { ownItems: new Map([['a', { known: true, owner_customer_id: null, in_stock: true }]]) }, { scope: 'draft', index: 0, reason: 'in_stock' }],
    ['the customer\'s own unit', { ownItems: new Map([['a', { known: true, owner_customer_id: 'c-1', in_stock: false }]]), customerId: 'c-1' }, null],
    ['an object the shop does not know', { ownItems: new Map([['a', { known: false, owner_customer_id: null, in_stock: false }]]) }, null],
    ['a value above the ticket', { totalCents: 11_999 }, { scope: 'ticket', reason: 'exceeds_total' }],
    ['a value equal to the ticket', { totalCents: 12_000 }, null],
    ['a seller without an address', { seller: { ...seller, address_line: '', city: null } }, { scope: 'seller', missing: ['address_line', 'city'], invalid: [] }],
    ['a seller whose document is dated after tomorrow', { seller: { ...seller, id_document_issued_on: '2026-12-29' } }, { scope: 'seller', missing: [], invalid: ['id_document_issued_on'] }],
  ] as const)('%s', ([, change, refusal]) => {
    expect(tradeInRefusal(facts(change as Partial<TradeInFacts>))).toEqual(refusal);
  });

  test('nothing is refused without trade-ins', () => {
    expect(tradeInRefusal(facts({ drafts: [], mayTradeIn: false, training: true }))).toBeNull();
  });
});

test('what is left to collect is the total minus the objects, never below 0', () => {
  expect([toCollectCents(50_000, [ready('a')]), toCollectCents(10_000, [ready('a')]), toCollectCents(50_000, [])]).toEqual([38_000, 0, 50_000]);
});

test('the customer display lists each object by its article, else its brand and model, else by its kind alone', () => {
  const unlinked = editTradeInDraft(ready('b'), { brand: 'Rossignol', model: 'Hero', valueCents: 500 });
  const bare = { ...newTradeInDraft('c', { kind: 'ski', condition: 'used' }), valueCents: 300 };
  expect(displayTradeIn([ready('a'), unlinked, bare], 50_000)).toEqual({
    objects: [{ label: 'Lapierre Sensium', kind: 'bike', valueCents: 12_000 }, { label: 'Rossignol Hero', kind: 'bike', valueCents: 500 }, { label: '', kind: 'ski', valueCents: 300 }],
    toCollectCents: 37_200,
  });
  expect(displayTradeIn([], 50_000)).toBeNull();
});
