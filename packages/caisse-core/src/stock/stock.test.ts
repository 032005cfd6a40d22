import { describe, expect, it } from 'vitest';
import { stockMovementInputSchema } from './movementInput.ts';
import { accountOfReason, manualReasonTable, manualReasonsFor, reasonFitsDirection, stockMovementReasons, type StockMovementReason } from './reasons.ts';
import { stockDocumentRefusal, STOCK_DOCUMENT_MAX_BYTES } from './stockDocument.ts';
import { catalogueRowAction, stockStatusOf, type StockedArticle } from './stockStatus.ts';

describe('reasons by direction', () => {
  it.each<[StockMovementReason, boolean, boolean]>([
    ['manual_correction', true, true],
    ['inventory_adjust', true, true],
    ['purchase_receipt', true, false],
    ['sale_reversal', true, false],
    ['recovered', true, false],
    ['trade_in', true, false],
    ['sale', false, true],
    ['trade_in_reversal', false, true],
    ['gift', false, true],
    ['other', false, true],
  ])('%s: in %s, out %s', (reason, entering, leaving) => {
    expect([reasonFitsDirection(reason, 'in'), reasonFitsDirection(reason, 'out')]).toEqual([entering, leaving]);
  });

  it('offers only manual reasons that fit, in the table order', () => {
    expect(manualReasonsFor('in').map((row) => row.reason)).toEqual(['purchase_receipt', 'manual_correction']);
    const exits = manualReasonsFor('out').map((row) => row.reason);
    expect(exits[0]).toBe('manual_correction');
    expect(exits).toHaveLength(12);
    expect(exits).not.toContain('recovered');
    expect(manualReasonTable.every((row) => stockMovementReasons.includes(row.reason))).toBe(true);
  });

  it('books each reason where the table says', () => {
    expect(['damage', 'inventory_adjust', 'internal_use', 'refurbishment_resale', 'gift', 'sample_customer', 'other', 'sale'].map(accountOfReason)).toEqual(['6037', '6037', '615', '37/355', '6234', '6232', null, null]);
  });
});

describe('manual movement body', () => {
  const base = { product_id: 'p1', quantity_delta: -2, reason: 'damage' };
  const codeOf = (body: Record<string, unknown>) => {
    const result = stockMovementInputSchema.safeParse(body);
    return result.success ? null : `${result.error.issues[0]!.path.join('.')}:${result.error.issues[0]!.message}`;
  };

  it.each<[string, Record<string, unknown>, string | null]>([
    ['a plain exit', {}, null],
    ['a missing article', { product_id: ' ' }, 'product_id:PRODUCT_REQUIRED'],
    ['a zero quantity', { quantity_delta: 0 }, 'quantity_delta:INVALID_QUANTITY'],
    ['a fractional quantity', { quantity_delta: 1.5 }, 'quantity_delta:INVALID_QUANTITY'],
    ['a reason written by the service only', { reason: 'sale' }, 'reason:REASON_NOT_MANUAL'],
    ['an unknown reason', { reason: 'lost' }, 'reason:REASON_NOT_MANUAL'],
    ['a loss entering stock', { quantity_delta: 2 }, 'reason:REASON_DIRECTION_MISMATCH'],
    ['a correction either way', { reason: 'manual_correction', quantity_delta: 3 }, null],
    ['a starting stock taken out', { reason: 'manual_correction', open_tracking: true }, 'open_tracking:OPEN_TRACKING_NEEDS_ENTRY'],
    ['a purchase price on a receipt', { reason: 'purchase_receipt', quantity_delta: 4, unit_cost_cents: 1250 }, null],
    ['a purchase price on a loss', { unit_cost_cents: 1250 }, 'unit_cost_cents:UNIT_COST_NOT_ALLOWED'],
    ['a gift without a beneficiary', { reason: 'gift', given_unit_value_ttc_cents: 900 }, 'beneficiary_customer_id:BENEFICIARY_REQUIRED'],
    ['a gift worth nothing', { reason: 'gift', beneficiary_customer_id: 'c1', given_unit_value_ttc_cents: 0 }, 'given_unit_value_ttc_cents:GIVEN_VALUE_REQUIRED'],
    ['a sample without a value', { reason: 'sample_customer', beneficiary_customer_id: 'c1' }, 'given_unit_value_ttc_cents:GIVEN_VALUE_REQUIRED'],
    ['a complete gift', { reason: 'gift', beneficiary_customer_id: 'c1', given_unit_value_ttc_cents: 900 }, null],
    ['a beneficiary on a loss', { beneficiary_customer_id: 'c1' }, 'beneficiary_customer_id:BENEFICIARY_NOT_ALLOWED'],
    ['"other" with a blank comment', { reason: 'other', comment: '   ' }, 'comment:COMMENT_REQUIRED'],
    ['"other" explained', { reason: 'other', comment: ' Cassé en vitrine ' }, null],
    ['a carton date on an exit', { best_before: '2027-02-28' }, null],
    ['an impossible carton date', { best_before: '2027-02-30' }, 'best_before:INVALID_BEST_BEFORE'],
    ['a carton date on an entry', { reason: 'manual_correction', quantity_delta: 1, best_before: '2027-02-28' }, 'best_before:BEST_BEFORE_ON_EXIT_ONLY'],
  ])('%s', (_, change, expected) => {
    expect(codeOf({ ...base, ...change })).toBe(expected);
  });

  it('trims the comment and drops a blank one', () => {
    expect(stockMovementInputSchema.parse({ ...base, comment: '  vitrine  ' }).comment).toBe('vitrine');
    expect(stockMovementInputSchema.parse({ ...base, comment: '  ' }).comment).toBeNull();
  });
});

describe('stock status', () => {
  const article = (fields: Partial<StockedArticle>): StockedArticle => ({ id: 'a', stock_qty: null, ...fields });
  const inTicket = (quantities: Record<string, number>) => (id: string) => quantities[id] ?? 0;

  it.each<[string, StockedArticle, Record<string, number>, Record<string, unknown> | null]>([
    ['not counted', article({}), {}, null],
    ['reserved and on the ticket: low', article({ stock_qty: 5, reserved_qty: 2 }), { a: 1 }, { left: 2, low: true, exhausted: false, heldFlag: false }],
    ['above its own reorder point', article({ stock_qty: 5, reorder_point: 2 }), {}, { left: 5, low: false }],
    ['all of it on the ticket', article({ stock_qty: 2 }), { a: 2 }, { left: 0, exhausted: true, low: false, notForSale: false, onHand: 0 }],
    ['entirely held, never exhausted', article({ stock_qty: 4, sellable_qty: 0 }), {}, { left: 0, heldFlag: true, exhausted: false, notForSale: false, onHand: 4 }],
    ['held by reservations', article({ stock_qty: 3, reserved_qty: 3 }), {}, { left: 0, held: 3, heldFlag: true, reserved: 3 }],
    ['reserved beyond the stock', article({ stock_qty: 2, reserved_qty: 5 }), {}, { left: 0, held: 2 }],
    ['negative after an oversold sale', article({ stock_qty: -1 }), {}, { left: 0, onHand: 0, exhausted: true }],
    [
      'variants: one at 0, one not counted',
      article({ variants: [{ id: 'v1', stock_qty: 0 }, { id: 'v2', stock_qty: null }] }),
      {},
      { left: 0, countedAll: false, exhausted: false },
    ],
    [
      'variants: ticket quantities per variant, never below 0',
      article({ variants: [{ id: 'v1', stock_qty: 1 }, { id: 'v2', stock_qty: 4, reserved_qty: 1 }] }),
      { v1: 3, v2: 1 },
      { left: 2, onHand: 3, held: 1, low: true, countedAll: true },
    ],
    [
      'variants not for sale are left out',
      article({ variants: [{ id: 'v1', stock_qty: 0 }, { id: 'v2', stock_qty: null, for_sale: false }] }),
      {},
      { countedAll: true, exhausted: true },
    ],
    ['variants none counted', article({ stock_qty: 9, variants: [{ id: 'v1', stock_qty: null }] }), {}, null],
  ])('%s', (_, input, ticket, expected) => {
    const status = stockStatusOf(input, inTicket(ticket));
    if (expected === null) expect(status).toBeNull();
    else expect(status).toMatchObject(expected);
  });

  it.each([
    [{ archived_at: '2026-01-01' , has_sales: true }, 'unarchive'],
    [{ archived_at: null, tracks_units: true }, 'archive'],
    [{ archived_at: null, has_history: true }, 'archive'],
    [{ archived_at: null }, 'delete'],
  ] as const)('row action %#', (input, expected) => {
    expect(catalogueRowAction(input)).toBe(expected);
  });
});

describe('justifying documents', () => {
  it.each([
    [{ size: 0, type: 'application/pdf' }, 'DOCUMENT_EMPTY'],
    [{ size: STOCK_DOCUMENT_MAX_BYTES, type: 'image/png' }, null],
    [{ size: STOCK_DOCUMENT_MAX_BYTES + 1, type: 'image/png' }, 'DOCUMENT_TOO_LARGE'],
    [{ size: 10, type: 'image/webp' }, 'DOCUMENT_TYPE_NOT_ALLOWED'],
  ])('refuses before sending %#', (file, expected) => {
    expect(stockDocumentRefusal(file)).toBe(expected);
  });
});
