import { describe, expect, it } from 'vitest';
import { deadlineText, monthAround, regularisationFigures } from './proof-figures.ts';

describe('deadlineText', () => {
  const now = new Date('2026-12-27T12:00:00Z');
  it.each([
    ['a deadline in the new year', '2027-01-31T22:59:59.999Z', 'vat_proof.deadline_in', 36],
    ['a deadline later today', '2026-12-27T22:59:59.999Z', 'vat_proof.deadline_in', 1],
    ['a deadline passed three days ago', '2026-12-24T12:00:00Z', 'vat_proof.overdue_by', 3],
  ])('%s', (_, deadline, key, days) => {
    expect(deadlineText({ deadline_at: deadline }, now)).toEqual({ key, days });
  });
});

describe('regularisationFigures', () => {
  it('takes each rate’s collected amount as VAT included', () => {
    const proof = { by_rate: [{ vat_rate: 20, collected_cents: 3000, vat_cents: 0 }, { vat_rate: 5.5, collected_cents: 1055, vat_cents: 0 }] };
    expect(regularisationFigures(proof, 'EUR')).toEqual({ collectedCents: 4055, vatCents: 555, rates: [20, 5.5] });
  });
});

it('takes the shop’s month for the recap, its first evening in UTC already the next month in Paris', () => {
  expect(monthAround(new Date('2026-12-31T23:30:00Z'), 'Europe/Paris')).toEqual({ from: '2026-12-31T23:00:00.000Z', to: '2027-01-31T22:59:59.999Z' });
});
