import { describe, expect, test } from 'vitest';
import { presetPeriod } from '../list-view/period.ts';
import type { ListQuery } from '../list-view/views.ts';
import { invoiceControlsOf, invoiceQuery, invoiceSearch, toggledSort, type InvoiceControls } from './invoice-query.ts';

const NOW = new Date('2026-12-14T10:00:00Z');
const ZONE = 'Europe/Paris';
const defaults = (): InvoiceControls => invoiceControlsOf({}, NOW, ZONE);

describe('the address query', () => {
  test('the defaults write nothing', () => {
    const controls = defaults();
    expect(controls.period.preset).toBe('this-month');
    expect(controls.sort).toEqual({ field: 'date', dir: 'desc' });
    expect(invoiceQuery(controls)).toEqual({});
  });

  test.for([
    { name: 'search', query: { q: 'F-2026' } },
    { name: 'statuses in their order', query: { status: 'credit_note,cancelled,replacement' }, written: { status: 'credit_note,cancelled,replacement' } },
    { name: 'customer and operator', query: { customer: 'cus_1', operator: 'usr-2' } },
    { name: 'methods sorted', query: { method: 'check,card' }, written: { method: 'card,check' } },
    { name: 'origin and source', query: { origin: 'rental', source: 'platform' } },
    { name: 'another sort', query: { sort: 'amount-asc' } },
    { name: 'a preset other than the default', query: { period: 'last-year' } },
    { name: 'all time', query: { period: 'all-time' } },
    { name: 'custom days', query: { period: 'custom', from: '2026-03-01', to: '2026-03-31' } },
    { name: 'a later page', query: { page: '3' } },
  ] as { name: string; query: ListQuery; written?: ListQuery }[])('$name comes back as it was written', ({ query, written }) => {
    const controls = invoiceControlsOf(query, NOW, ZONE);
    expect(invoiceQuery(controls)).toEqual(written ?? query);
  });

  test('statuses come back in the list order, whatever the order typed', () => {
    expect(invoiceQuery(invoiceControlsOf({ status: 'replacement,standing' }, NOW, ZONE))).toEqual({ status: 'standing,replacement' });
  });

  test.for([
    { name: 'the default sort', query: { sort: 'date-desc' } },
    { name: 'the default period', query: { period: 'this-month' } },
    { name: 'page 1', query: { page: '1' } },
    { name: 'an unknown sort', query: { sort: 'price-up' } },
    { name: 'an unknown status', query: { status: 'paid' } },
    { name: 'a malformed id', query: { customer: 'a b', operator: '../x' } },
    { name: 'an unknown origin and source', query: { origin: 'web', source: 'other' } },
    { name: 'a page that is not a whole number', query: { page: '2.5' } },
    { name: 'a reversed custom range', query: { period: 'custom', from: '2026-04-01', to: '2026-03-01' } },
  ] as { name: string; query: ListQuery }[])('$name is left out', ({ query }) => {
    expect(invoiceQuery(invoiceControlsOf(query, NOW, ZONE))).toEqual({});
  });
});

describe('sorting by a column', () => {
  test.for([
    { name: 'the sorted column turns ascending', current: { field: 'date', dir: 'desc' }, pressed: 'date', next: { field: 'date', dir: 'asc' } },
    { name: 'and back descending', current: { field: 'date', dir: 'asc' }, pressed: 'date', next: { field: 'date', dir: 'desc' } },
    { name: 'another column starts descending', current: { field: 'date', dir: 'asc' }, pressed: 'amount', next: { field: 'amount', dir: 'desc' } },
  ] as const)('$name', ({ current, pressed, next }) => {
    expect(toggledSort(current, pressed)).toEqual(next);
  });
});

describe('the service query', () => {
  test('names the filters, the period as instants and the order', () => {
    const controls = invoiceControlsOf({ q: ' Martin ', status: 'credit_note', customer: 'cus_1', method: 'cash', origin: 'counter', sort: 'number-asc', period: 'custom', from: '2026-07-01', to: '2026-07-31' }, NOW, ZONE);
    expect(Object.fromEntries(invoiceSearch(controls, ZONE))).toEqual({
      q: 'Martin',
      status: 'credit_note',
      customer: 'cus_1',
      method: 'cash',
      origin: 'counter',
      from: '2026-06-30T22:00:00.000Z',
      to: '2026-07-31T21:59:59.999Z',
      sort: 'number',
      dir: 'asc',
    });
  });

  test('all time sends no bounds', () => {
    const controls = { ...defaults(), period: presetPeriod('all-time', NOW, ZONE) };
    expect(invoiceSearch(controls, ZONE).has('from')).toBe(false);
  });
});
