import { describe, expect, test } from 'vitest';
import { sampleProduct } from '../../catalogue/testing/sample-product.ts';
import { editLine, priceEditable, readUnitPrice } from './line-edit.ts';
import { BLANK_TICKET, type CartLine, type TicketState } from './ticket-state.ts';

const tyre = sampleProduct({ name: 'Pneu', price_cents: 4_500 });
const catalogueLine: CartLine = { product: tyre, variant: null, quantity: 1, unit_ttc_cents: 4_500, priceOrigin: 'catalogue' };
const ticketOf = (line: CartLine, context: TicketState['context'] = null): TicketState => ({ ...BLANK_TICKET, cart: [line], context });
const unchanged = { label: '', shownUnitCents: 4_050, unitCents: 4_050, discount: null };

describe('editing a line', () => {
  test.each([
    ['the price shown (a rule’s) applied again keeps the line the catalogue’s', catalogueLine, unchanged, { unit_ttc_cents: 4_500, priceOrigin: 'catalogue' }],
    ['another price is the line’s own', catalogueLine, { ...unchanged, unitCents: 3_990 }, { unit_ttc_cents: 3_990, priceOrigin: 'manual', rulePrice: null }],
    ['a gift card keeps its amount', { ...catalogueLine, giftCard: { expiresOn: null, physicalCode: null, customerId: null } }, { ...unchanged, unitCents: 100 }, { unit_ttc_cents: 4_500 }],
    ['a unit sold apart keeps its price', { ...catalogueLine, key: 'unit-u1', soldApart: { condition: 'used', ownPrice: 4_500, vatScheme: 'normal' } }, { ...unchanged, unitCents: 100 }, { unit_ttc_cents: 4_500 }],
    ['a discount is set', catalogueLine, { ...unchanged, discount: { type: 'percent', value: 10 } }, { lineDiscount: { type: 'percent', value: 10 } }],
  ] as const)('%s', (_case, line, edit, expected) => {
    const [edited] = editLine(ticketOf(line as CartLine), (line as CartLine).key ?? tyre.id, edit as Parameters<typeof editLine>[2]).cart;
    expect(edited).toMatchObject(expected);
  });

  test('a context that bars reductions keeps the line without a discount', () => {
    const balance = { kind: 'balance', context: { orderId: 'o', productId: 'p', label: { productName: 'Location', variantLabel: null }, payCents: 100, expectedBalanceCents: 100, vatRate: 20, customerId: null } } as const;
    const [edited] = editLine(ticketOf(catalogueLine, balance), tyre.id, { ...unchanged, discount: { type: 'amount', value: 500 } }).cart;
    expect(edited!.lineDiscount).toBeUndefined();
    expect(priceEditable(ticketOf(catalogueLine, balance), catalogueLine)).toBe(true);
  });

  test('an emptied price field is refused, except on a line that had no price to lose', () => {
    expect(readUnitPrice({ kind: 'absent' }, 4_500)).toEqual({ ok: false, key: 'ticket.price_error_required' });
    expect(readUnitPrice({ kind: 'absent' }, null)).toEqual({ ok: true, cents: null });
  });
});
