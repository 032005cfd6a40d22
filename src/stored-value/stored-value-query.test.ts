import { expect, test } from 'vitest';
import { storedValueControlsOf, storedValueFiltersOf, storedValueQuery } from './stored-value-query.ts';

const now = new Date('2026-06-15T10:00:00Z');
const read = (query: Record<string, string>) => storedValueControlsOf(query, now, 'Europe/Paris');

test('the controls go to the address and back, defaults left out', () => {
  const query = { kind: 'gift_card', status: 'expiring', shop: 'shop-2', customer: 'c-1', batch: 'b-1', q: 'K7QZ', period: 'this-month', sort: 'expires_at', dir: 'asc' };
  expect(storedValueQuery(read(query))).toEqual(query);
  expect(storedValueQuery(read({}))).toEqual({});
  expect(storedValueFiltersOf(read(query), 'K7QZ')).toEqual({
    kind: 'gift_card', status: 'expiring', originId: 'shop-2', customerId: 'c-1', batchId: 'b-1', q: 'K7QZ', issued: { from: '2026-06-01', to: '2026-06-15' },
  });
});

test.each([
  ['an unknown kind, status or sort', { kind: 'voucher', status: 'lost', sort: 'code' }, {}],
  ['an id that could steer the request', { customer: 'a&b=c', batch: '../x' }, {}],
  // A direction without its sort is the column's own.
  ['a direction alone', { dir: 'asc' }, {}],
  ['a sort without direction takes its own', { sort: 'expires_at' }, { sort: 'expires_at', dir: 'asc' }],
])('reads %s as the default', (_case, query, expected) => {
  expect(storedValueQuery(read(query))).toEqual(expected);
});
