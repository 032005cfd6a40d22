import { describe, expect, it } from 'vitest';
import { BLANK_LIST_STATE, customerListQuery, customerListStateOf, customerRequestOf, DEFAULT_CUSTOMER_SORT, readStoredSort, storedSortText, type CustomerListState } from './list-state.ts';
import { customerFilterSearch } from '../customers.api.ts';

describe('the stored sort', () => {
  it.each([
    ['activity descending', '{"key":"activity","direction":"desc"}', { key: 'activity', direction: 'desc' }],
    ['an unknown key', '{"key":"phone","direction":"desc"}', DEFAULT_CUSTOMER_SORT],
    ['an unknown direction', '{"key":"contact","direction":"up"}', { key: 'contact', direction: 'asc' }],
    ['broken JSON', '{"key":', DEFAULT_CUSTOMER_SORT],
    ['a bare value', '"activity"', DEFAULT_CUSTOMER_SORT],
    ['null', 'null', DEFAULT_CUSTOMER_SORT],
    ['nothing stored', null, DEFAULT_CUSTOMER_SORT],
  ])('%s', (_case, raw, expected) => expect(readStoredSort(raw)).toEqual(expected));

  it('reads back what it writes', () => {
    const sort = { key: 'activity', direction: 'desc' } as const;
    expect(readStoredSort(storedSortText(sort))).toEqual(sort);
  });
});

describe('the address query', () => {
  const state = (patch: Partial<CustomerListState>): CustomerListState => ({ ...BLANK_LIST_STATE, ...patch });
  it.each([
    ['the defaults', state({}), null, {}],
    ['every filter', state({ search: ' vélo ', type: 'company', tag: 'vip', segment: 'seg-1', shop: 'shop-2', page: 3 }), null,
      { q: 'vélo', type: 'company', tag: 'vip', segment: 'seg-1', shop: 'shop-2', page: '3' }],
    ['an ascending sort of another key', state({ sort: { key: 'contact', direction: 'asc' } }), null, { sort: 'contact' }],
    ['the default key descending', state({ sort: { key: 'client', direction: 'desc' } }), null, { sort: 'client', dir: 'desc' }],
    ['the segment the route names', state({ segment: 'seg-1' }), 'seg-1', {}],
    ['another segment than the route', state({ segment: 'seg-2' }), 'seg-1', { segment: 'seg-2' }],
  ])('%s', (_case, listState, routeSegment, query) => {
    expect(customerListQuery(listState, routeSegment)).toEqual(query);
    expect(customerListStateOf(customerListQuery(listState, null), DEFAULT_CUSTOMER_SORT)).toEqual({ ...listState, search: listState.search.trim() });
  });

  it('reads an address defensively, the stored sort standing in when the address names none', () => {
    const stored = { key: 'activity', direction: 'desc' } as const;
    expect(customerListStateOf({ type: 'robot', page: '-2', segment: "x' OR 1", sort: 'phone' }, stored)).toEqual(BLANK_LIST_STATE);
    expect(customerListStateOf({}, stored).sort).toEqual(stored);
  });
});

describe('what the service is asked', () => {
  it('maps the sort keys and the page, and leaves out what is not filtered', () => {
    const request = customerRequestOf({ ...BLANK_LIST_STATE, sort: { key: 'contact', direction: 'desc' }, page: 2 }, '');
    expect(request).toMatchObject({ sort: 'email', order: 'desc', offset: 100 });
    expect(customerFilterSearch(request).toString()).toBe('');
  });
});
