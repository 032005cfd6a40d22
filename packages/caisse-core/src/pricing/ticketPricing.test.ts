import { describe, expect, it } from 'vitest';
import { priceTicket, readDiscountEntry, type TicketPricingInput } from './ticketPricing.ts';

const ticket = (extra: Partial<TicketPricingInput>): TicketPricingInput => ({
  lines: [],
  promo: null,
  manualDiscount: null,
  reductionsAllowed: true,
  policy: { kind: 'none' },
  currency: 'EUR',
  treatment: 'standard',
  ...extra,
});

describe('priceTicket', () => {
  const mixed = [
    { grossTtcCents: 6000, vatRate: 20 },
    { grossTtcCents: 15000, vatRate: 20, vatScheme: 'margin' as const, marginCostCents: 10000 },
    { grossTtcCents: 2000, vatRate: null },
    { grossTtcCents: 5000, vatRate: 20, giftCard: true },
  ];

  it('shows tax without margin, gift-card and unrated lines', () => {
    const result = priceTicket(ticket({ lines: mixed }));
    expect(result).toMatchObject({
      shownVatCents: 1000,
      shownHtCents: 5000,
      marginTotalCents: 15000,
      giftCardTotalCents: 5000,
      unratedLineIndexes: [2],
      singleRate: 20,
    });
    expect(result.priced.lines[3]).toMatchObject({ vatRate: 0, discountShareCents: 0 });
  });

  it('takes the manual discount on what the promo and gift cards leave, and checks it', () => {
    const result = priceTicket(
      ticket({
        lines: [{ grossTtcCents: 10000, vatRate: 20, lineDiscount: { amountCents: 1000 } }, { grossTtcCents: 5000, vatRate: 0, giftCard: true }],
        promo: { code: 'ETE', percent: 10, minCartCents: 20000 },
        manualDiscount: { amountCents: 900 },
        policy: { kind: 'max_percent', percent: 15 },
      }),
    );
    // 15 000 − 1 000 line discount − 900 promo − 5 000 gift card.
    expect(result.manualDiscountBaseCents).toBe(8100);
    expect(result.manualDiscountCheck).toMatchObject({ ok: true, amountCents: 900 });
    expect(result.lineDiscountChecks).toEqual([{ ok: true, amountCents: 1000, percent: 10, baseTtcCents: 10000 }, null]);
    // Granted 1 000 + 900 on a gross of 10 000 (the gift card out, the promo not counted): above 15 %.
    expect(result.ceilingCheck).toMatchObject({ ok: false, reason: 'exceeds_cap', grantedCents: 1900, allowanceCents: 1500 });
    expect(result.promoShortfallCents).toBe(5000);
  });

  it('flags a manual discount that no longer fits', () => {
    const result = priceTicket(ticket({ lines: [{ grossTtcCents: 500, vatRate: 20 }], manualDiscount: { amountCents: 1000 } }));
    expect(result.manualDiscountCheck).toMatchObject({ ok: false, reason: 'exceeds_total' });
    expect(result.priced.totalTtcCents).toBe(0);
  });

  it('drops reductions where the context takes none, keeping pack discounts', () => {
    const result = priceTicket(
      ticket({
        reductionsAllowed: false,
        lines: [
          { grossTtcCents: 1000, vatRate: 20, lineDiscount: { percent: 50 } },
          { grossTtcCents: 1000, vatRate: 10, lineDiscount: { resolved: { amountCents: 100 } } },
        ],
        promo: { code: 'X', amountCents: 100 },
        manualDiscount: { percent: 5 },
      }),
    );
    expect(result.priced.totalTtcCents).toBe(1900);
    expect(result.priced.adjustments).toEqual([]);
    expect(result.manualDiscountCheck).toBeNull();
    expect(result.singleRate).toBe(0);
  });
});

describe('readDiscountEntry', () => {
  it.each([
    ['amount', '12,345', 1235],
    ['amount', '12.34', 1234],
    ['amount', '0,1', 10],
    ['amount', '1.005', 101],
    ['percent', '12,5', 12.5],
    ['percent', '10.004', 10.004],
    ['amount', '', null],
    ['amount', '-3', null],
    ['amount', '1,2,3', null],
    ['percent', 'abc', null],
  ] as const)('reads %s %j as %j', (type, text, expected) => {
    expect(readDiscountEntry(type, text)).toBe(expected);
  });
});
