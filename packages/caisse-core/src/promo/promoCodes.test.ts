import { describe, expect, test } from 'vitest';
import { normalisePromoCodeName, isValidPromoCodeName, promoCodeInputSchema, promoCodeStatus, promoEligibility, rankPromoCodes, type PromoCodeTerms } from './promoCodes.ts';

const code = (fields: Partial<PromoCodeTerms> = {}): PromoCodeTerms => ({
  archived_at: null,
  valid_from: '2026-06-01',
  valid_until: '2026-08-31',
  max_uses: null,
  uses_count: 0,
  min_cart_cents: null,
  ...fields,
});

describe('a typed code name', () => {
  test.each([
    ['été 2026', 'ETE-2026'],
    ['  soldes__hiver  ', 'SOLDES-HIVER'],
    ['Noël !! 10 %', 'NOEL-10'],
    ['a  _ b', 'A-B'],
    ['déjà-vu', 'DEJA-VU'],
    ['€€', ''],
  ])('%j becomes %j', (typed, name) => expect(normalisePromoCodeName(typed)).toBe(name));

  test('is valid with 1 to 40 of A-Z, 0-9 and "-"', () => {
    expect(['A', 'ETE-2026', 'X'.repeat(40)].every(isValidPromoCodeName)).toBe(true);
    expect(['', 'X'.repeat(41), 'ete', 'A B', 'A_B'].some(isValidPromoCodeName)).toBe(false);
  });
});

describe('the status of a code on a day', () => {
  test.each([
    [code(), '2026-06-01', 'active'],
    [code(), '2026-08-31', 'active'],
    [code(), '2026-05-31', 'upcoming'],
    [code(), '2026-09-01', 'expired'],
    [code({ max_uses: 100, uses_count: 99 }), '2026-07-01', 'active'],
    [code({ max_uses: 100, uses_count: 100 }), '2026-07-01', 'exhausted'],
    // Archived wins over every other state; an ended code is expired before it is exhausted.
    [code({ archived_at: '2026-07-01T10:00:00Z', max_uses: 1, uses_count: 1 }), '2026-09-02', 'archived'],
    [code({ max_uses: 1, uses_count: 1 }), '2026-09-02', 'expired'],
  ] as const)('%j on %s is %s', (terms, day, status) => expect(promoCodeStatus(terms, day)).toBe(status));
});

describe('eligibility of a cart', () => {
  test('a 50 € minimum on a 45 € cart lacks 5 €; at 50 € it applies', () => {
    const minimum = code({ min_cart_cents: 5000 });
    expect(promoEligibility(minimum, '2026-07-01', 4500)).toEqual({ eligible: false, reason: 'below_minimum_cart', minCartCents: 5000, shortfallCents: 500 });
    expect(promoEligibility(minimum, '2026-07-01', 5000)).toEqual({ eligible: true });
  });

  test('a code that is not active gives its reason before its minimum', () => {
    const terms = { min_cart_cents: 5000 };
    expect(promoEligibility(code({ ...terms, archived_at: '2026-07-01T00:00:00Z' }), '2026-07-01', 0)).toEqual({ eligible: false, reason: 'archived' });
    expect(promoEligibility(code(terms), '2026-01-01', 0)).toEqual({ eligible: false, reason: 'not_yet_valid' });
    expect(promoEligibility(code(terms), '2026-12-01', 0)).toEqual({ eligible: false, reason: 'expired' });
    expect(promoEligibility(code({ ...terms, max_uses: 3, uses_count: 3 }), '2026-07-01', 0)).toEqual({ eligible: false, reason: 'max_uses_reached' });
  });

  test('the menu lists eligible codes first, each group in its order', () => {
    const codes = [code({ min_cart_cents: 9000 }), code(), code({ valid_until: '2026-06-30' }), code({ min_cart_cents: 1000 })].map((terms, index) => ({ ...terms, id: `c${index}` }));
    expect(rankPromoCodes(codes, '2026-07-01', 4500).map((entry) => entry.code.id)).toEqual(['c1', 'c3', 'c0', 'c2']);
  });
});

describe('a new code', () => {
  const valid = { code: 'ETE-2026', valid_from: '2026-06-01', valid_until: '2026-08-31', discount_percent: 10 };
  const issues = (input: unknown) => {
    const result = promoCodeInputSchema.safeParse(input);
    return result.success ? [] : result.error.issues.map((issue) => `${issue.path.join('.')} ${issue.message}`);
  };

  test('takes exactly one discount: both or neither is refused on discount_percent', () => {
    expect(issues(valid)).toEqual([]);
    expect(issues({ ...valid, discount_percent: null, discount_cents: 1000 })).toEqual([]);
    expect(issues({ ...valid, discount_cents: 1000 })).toEqual(['discount_percent INVALID_PROMO_CODE']);
    expect(issues({ ...valid, discount_percent: undefined })).toEqual(['discount_percent INVALID_PROMO_CODE']);
  });

  test.each([
    ['a lower-case name', { code: 'ete' }],
    ['a percent above 100', { discount_percent: 100.5 }],
    ['a zero percent', { discount_percent: 0 }],
    ['a zero minimum', { min_cart_cents: 0 }],
    ['a zero use limit', { max_uses: 0 }],
    ['an end before the start', { valid_until: '2026-05-31' }],
    ['a day that does not exist', { valid_from: '2026-02-30' }],
  ])('refuses %s', (_, change) => expect(issues({ ...valid, ...change })).not.toEqual([]));
});
