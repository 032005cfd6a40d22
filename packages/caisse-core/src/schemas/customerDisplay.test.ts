import { describe, expect, it } from 'vitest';
import { CUSTOMER_DISPLAY_CASES, VALID_CUSTOMER_DISPLAY_BODY } from './customerDisplay.cases.ts';
import { customerDisplayBodySchema, normaliseReviewUrl } from './customerDisplay.ts';
import { firstErrorCode } from './fields.ts';

describe('the shop display record', () => {
  it.each(CUSTOMER_DISPLAY_CASES)('$name: $code', ({ patch, code }) => {
    expect(firstErrorCode(customerDisplayBodySchema.safeParse({ ...VALID_CUSTOMER_DISPLAY_BODY, ...patch }))).toBe(code);
  });

  it('stores texts trimmed, an empty one as null', () => {
    const parsed = customerDisplayBodySchema.parse({ ...VALID_CUSTOMER_DISPLAY_BODY, welcome_line_1: '  Bonjour ', welcome_line_2: '   ', review_url: ' https://a.example ' });
    expect(parsed).toMatchObject({ welcome_line_1: 'Bonjour', welcome_line_2: null, review_url: 'https://a.example' });
  });
});

describe('review address normalisation', () => {
  it.each([
    ['example.com', 'https://example.com'],
    ['//x.fr', 'https://x.fr'],
    ['  avis.example/cycles ', 'https://avis.example/cycles'],
    ['ftp://a', 'ftp://a'],
    ['http://a.example', 'http://a.example'],
    ['HTTPS://A.example', 'HTTPS://A.example'],
    ['   ', ''],
  ])('%j becomes %j', (typed, expected) => {
    expect(normaliseReviewUrl(typed)).toBe(expected);
  });
});
