import { describe, expect, it } from 'vitest';
import type { ReturnContext } from './return-context.ts';
import { offeredModes, returnSettlement, type RefundCapacities } from './return-settlement.ts';
import type { ReturnableLine, ReturnableSale } from './returns.api.ts';
import { returnContextOf } from './start-return.ts';

const line = (id: string, cents: number): ReturnableLine => ({
  sale_line_id: id,
  product_id: 'p',
  variant_id: null,
  product_name: id,
  variant_label: null,
  quantity: 1,
  unit_ttc_cents: cents,
  vat_rate: 20,
  line_ttc_cents: cents,
  sale_pack_id: null,
  refunded_quantity: 0,
  refundable_quantity: 1,
  refundable_ttc_cents: cents,
  units: [],
});

const saleOf = (lines: ReturnableLine[], tradeIn: ReturnableSale['trade_in'] = null): ReturnableSale => ({
  sale_id: 's',
  sale_entry_id: 'e',
  receipt_number: 'T-000001',
  occurred_at: '2026-12-01T10:00:00.000Z',
  customer: null,
  returnable: true,
  refundable_total_cents: lines.reduce((sum, entry) => sum + entry.refundable_ttc_cents, 0),
  lines,
  packs: [],
  trade_in: tradeIn,
});

const returning = (sale: ReturnableSale, patch: Partial<ReturnContext> = {}): ReturnContext => ({
  ...returnContextOf(sale),
  selection: { lines: sale.lines.map((entry) => ({ saleLineId: entry.sale_line_id, quantity: 1, unitIds: [] })), packs: [] },
  ...patch,
});

const settle = (sale: ReturnableSale, newTotalCents: number, patch: Partial<ReturnContext> = {}, capacities: RefundCapacities = {}) =>
  returnSettlement({ sale, capacities, context: returning(sale, patch), newTotalCents, currency: 'EUR' });

describe('the settlement of the return on the ticket', () => {
  const thirty = saleOf([line('helmet', 3_000)]);
  const fifty = saleOf([line('jacket', 5_000)]);

  it.each([
    ['30,00 € back for a 50,00 € article: all of it applied, 20,00 € to collect, nothing to choose', thirty, 5_000, {}, { refundMode: 'credit_note', creditAppliedCents: 3_000, toCollectCents: 2_000, leftoverCents: 0, cashOutCents: 0 }],
    ['50,00 € back for 30,00 €, kept as credit: 20,00 € left on the credit note', fifty, 3_000, { choice: 'credit_note' }, { refundMode: 'credit_note', creditAppliedCents: 3_000, toCollectCents: 0, leftoverCents: 2_000, cashOutCents: 0 }],
    ['50,00 € back for 30,00 €, in cash: 20,00 € handed back', fifty, 3_000, { choice: 'cash_back' }, { refundMode: 'cash_back', cashNettedCents: 3_000, toCollectCents: 0, leftoverCents: 0, cashOutCents: 2_000 }],
  ] as const)('%s', (_, sale, newTotal, patch, figures) => {
    expect(settle(sale, newTotal, patch)).toMatchObject({ ok: true, ...figures });
  });

  it('asks for a choice when more comes back than the new articles take', () => {
    expect(settle(fifty, 3_000)).toMatchObject({ ok: false, failure: 'choice_required' });
    expect(settle(fifty, 3_000, { selection: { lines: [], packs: [] } })).toMatchObject({ ok: false, failure: 'nothing_returned' });
  });

  it('shares a sale paid 60,00 € cash and 40,00 € by trade-in fully returned: 40,00 € through the object, given back only whole', () => {
    const object = { trade_in_id: 'bike', value_cents: 4_000, label: 'Vélo', register_no: 1, warning: null, outcomes: ['avoir', 'give_back', 'money'] as const };
    const sale = saleOf([line('frame', 10_000)], { paid_cents: 4_000, sale_total_cents: 10_000, shared_cents: 0, refunded_cents: 0, objects: [object] });
    expect(settle(sale, 0, { choice: 'cash_back', tradeInOutcomes: { bike: 'give_back' } })).toMatchObject({
      ok: true,
      tradeInShareCents: 4_000,
      tradeInUnwound: [{ trade_in_id: 'bike', share_cents: 4_000, record: 'given_back' }],
      cashOutCents: 6_000,
    });
    // Half the sale back: the object's part is half its value, so it stays with the shop.
    const half = saleOf([line('frame', 5_000), line('wheels', 5_000)], { paid_cents: 4_000, sale_total_cents: 10_000, shared_cents: 0, refunded_cents: 0, objects: [object] });
    const partial = settle(half, 0, { choice: 'cash_back', tradeInOutcomes: { bike: 'give_back' }, selection: { lines: [{ saleLineId: 'frame', quantity: 1, unitIds: [] }], packs: [] } });
    expect(partial).toMatchObject({ ok: true, tradeInShareCents: 2_000, tradeInUnwound: [], tradeInDegraded: [{ trade_in_id: 'bike', reason: 'partial_share' }] });
  });

  it('puts what the card cannot take on the remainder chosen', () => {
    const card: RefundCapacities = { card_refund: { sources: [{ pi_row_id: 'pi', refundable_cents: 1_500, created_at: '2026-12-01T10:00:00.000Z', brand: 'visa', last4: '4242' }] } };
    expect(settle(fifty, 0, { choice: 'card_back' }, card)).toMatchObject({ ok: false, failure: 'remainder_required' });
    expect(settle(fifty, 0, { choice: 'card_back', remainder: 'cash_back' }, card)).toMatchObject({ ok: true, refundMode: 'card_back', cashOutCents: 3_500 });
  });

  it('offers the card, the external terminal and each app only while they can take something back', () => {
    expect(offeredModes({}).map((entry) => entry.mode)).toEqual(['credit_note', 'cash_back']);
    const offered = offeredModes({
      card_refund: { sources: [{ pi_row_id: 'pi', refundable_cents: 0, created_at: '2026-12-01T10:00:00.000Z', brand: null, last4: null }] },
      keyed_card_refund: { refundable_cents: 800, paid_cents: 800, refunded_cents: 0 },
      tender_refunds: [{ method: 'app_payment', payment_scheme: 'lydia', refundable_cents: 500 }],
    });
    expect(offered).toEqual([
      { mode: 'credit_note', scheme: null },
      { mode: 'cash_back', scheme: null },
      { mode: 'card_manual', scheme: null },
      { mode: 'tender_manual', scheme: 'lydia' },
    ]);
  });
});
