import { expect, test } from 'vitest';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { priceTicketState } from '../ticket/ticket-lines.ts';
import { BLANK_TICKET, type TicketPack, type TicketState } from '../ticket/ticket-state.ts';
import { precheckNotice } from './precheck-notice.ts';
import { verdictPasses, type PrecheckVerdict } from './sale.api.ts';

const tube = sampleProduct({ name: 'Chambre à air' });
const saddle = sampleProduct({ name: 'Selle' });
const kit = sampleProduct({ name: 'Kit crevaison', type: 'pack', price_cents: null });
const pack: TicketPack = {
  key: 'pack-1', product: kit, pricingMode: 'components', packPriceCents: 0, quantity: 1, lineDiscount: null,
  choices: [{ slotPosition: 0, slotName: 'Selle', slotQuantity: 1, product: saddle, variant: null, priceOverrideCents: null, extraCents: 0, trackedItemIds: [] }],
};
const ticket: TicketState = { ...BLANK_TICKET, cart: [{ product: tube, variant: null, quantity: 1, unit_ttc_cents: 1000, priceOrigin: 'catalogue' }], packs: [pack] };
const priced = priceTicketState(ticket, { currency: 'EUR', policy: { kind: 'none' }, applyRules: (lines) => lines.map((line) => ({ ...line, rulePrice: null, nudge: null })) });
const body = { lines: [{ product_name: tube.name }, { product_id: saddle.id }] };

const passing: PrecheckVerdict = {
  missing_ids: [], archived: [], archived_variants: [], not_for_sale: [], unrated: [], short: [], variant_required: [], price_faults: [], pack_faults: [],
};

test.each([
  ['a pack component short on the shelf is named', { short: [{ product_id: saddle.id, variant_id: null, available: 0 }] }, 'caisse.payment_blocked_articles', { articles: 'Selle' }, false],
  ['articles come before prices', { archived: [tube.id], price_faults: [{ line_index: 0, expected_unit_ttc_cents: 900, expected_rule_label: null }] }, 'caisse.payment_blocked_articles', { articles: 'Chambre à air' }, false],
  ['a pack to rebuild is named', { pack_faults: [{ pack_index: 0 }] }, 'caisse.payment_blocked_packs', { packs: 'Kit crevaison' }, false],
  ['a moved price names its line and waits for the cashier', { price_faults: [{ line_index: 0, expected_unit_ttc_cents: 900, expected_rule_label: 'Soldes' }] }, 'caisse.error_price_rule_stale', { articles: 'Chambre à air' }, true],
  ['an exemption the service refuses', { vat_blocker: { code: 'VAT_CHECK_MISMATCH: stale', reason: 'vies_stale' } }, 'vat.refusal_vies_stale', {}, false],
  ['a gift-card refusal comes first, with the sale\'s text', { archived: [tube.id], gift_card_blocker: { code: 'GIFT_CARD_CATEGORY_RETIRED' } }, 'caisse.gift_card_refused_category', {}, false],
  ['a gift-card code the table does not name', { gift_card_blocker: { code: 'GIFT_CARD_SOMETHING_NEW' } }, 'caisse.gift_card_refused_unknown', {}, false],
  ['a trade-in refused as a whole', { trade_in_blocker: { code: 'TRADE_IN_TRAINING', ordinal: null } }, 'caisse.trade_in.engine_barred_training', {}, false],
  ['a trade-in refused for one object names it', { trade_in_blocker: { code: 'TRADE_IN_DUPLICATE_IN_TICKET', ordinal: 2 } },
    'caisse.trade_in.blocker_on_object', { ordinal: '2', reasonKey: 'caisse.trade_in.engine_duplicate_any' }, false],
  ['a typed marking number another unit holds', { unit_blockers: [{ kind: 'marking_taken', tracked_item_id: 'u-1', fnuci_number: 'FC13579024' }] }, 'caisse.unit_refused_marking_taken', {}, false],
])('%s', (_case, verdict, key, values, priceChange) => {
  expect(precheckNotice({ ...passing, ...verdict }, body, ticket, priced)).toEqual({ key, values, priceChange });
});

test('a verdict naming nothing holds nothing', () => expect(precheckNotice(passing, body, ticket, priced)).toBeNull());

test('a VAT or gift-card blocker holds the payment although every list is empty', () => {
  expect(verdictPasses({ ...passing, vat_blocker: null, gift_card_blocker: null })).toBe(true);
  expect(verdictPasses({ ...passing, vat_blocker: { code: 'VAT_EXEMPT_SCOPE', reason: 'scope' } })).toBe(false);
  expect(verdictPasses({ ...passing, gift_card_blocker: { code: 'GIFT_CARD_ON_RESERVATION' } })).toBe(false);
});
