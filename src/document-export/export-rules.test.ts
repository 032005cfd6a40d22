import { describe, expect, test } from 'vitest';
import { exportPollInterval, type ExportJob } from './document-export.api.ts';
import { exportBody, exportQuery, filterOfQuery, isNarrowed, type ExportFilter } from './export-filter.ts';

const NOW = Date.parse('2026-12-14T10:00:00Z');
const minutesAgo = (minutes: number) => new Date(NOW - minutes * 60_000).toISOString();
const row = (status: ExportJob['status'], createdMinutesAgo: number): ExportJob => ({
  id: `${status}-${createdMinutesAgo}`,
  status,
  created_at: minutesAgo(createdMinutesAgo),
  expires_at: null,
  filtered: false,
  included_count: 0,
  skipped_count: 0,
});

describe('polling the recent jobs', () => {
  test.each([
    ['a job pending for a minute', [row('pending', 1)], 3_000],
    ['a job pending for 29 minutes beside a ready one', [row('ready', 2), row('pending', 29)], 3_000],
    ['a job pending for 30 minutes', [row('pending', 30)], false],
    ['a job pending for an hour', [row('pending', 60)], false],
    ['ready, failed and expired jobs', [row('ready', 1), row('failed', 1), row('expired', 1)], false],
    ['no job', [], false],
  ])('%s', (_case, rows, interval) => {
    expect(exportPollInterval(rows, NOW)).toBe(interval);
  });
});

describe('the filter as sent', () => {
  const filter: ExportFilter = {
    q: 'Vélo & co',
    status: ['standing', 'refunded'],
    customer: '',
    operator: null,
    method: [],
    from: new Date('2026-11-30T23:00:00.000Z'),
    to: '2026-12-31T22:59:59.999Z',
    limit: 15,
    offset: 30,
    sort: 'amount',
    dir: 'asc',
  };

  test('a shop list leaves its paging and order behind; lists join with commas, days are instants, empty values go', () => {
    expect(Object.fromEntries(exportQuery(filter, true))).toEqual({ q: 'Vélo & co', status: 'standing,refunded', from: '2026-11-30T23:00:00.000Z', to: '2026-12-31T22:59:59.999Z' });
    expect(exportQuery(filter, true).toString()).toBe('q=V%C3%A9lo+%26+co&status=standing%2Crefunded&from=2026-11-30T23%3A00%3A00.000Z&to=2026-12-31T22%3A59%3A59.999Z');
    expect(exportBody(filter, true)).toEqual({ q: 'Vélo & co', status: ['standing', 'refunded'], from: '2026-11-30T23:00:00.000Z', to: '2026-12-31T22:59:59.999Z' });
  });

  test('a supply list sends its filter whole', () => {
    expect(Object.fromEntries(exportQuery(filter, false))).toMatchObject({ limit: '15', offset: '30', sort: 'amount', dir: 'asc' });
  });

  test('the invoice list’s query reads back as the same filter', () => {
    const query = new URLSearchParams('q=x&status=standing,refunded&method=cash&from=2026-11-30T23:00:00.000Z');
    expect(filterOfQuery(query, ['status', 'method'])).toEqual({ q: 'x', status: ['standing', 'refunded'], method: ['cash'], from: '2026-11-30T23:00:00.000Z' });
  });

  test.each<[string, ExportFilter, boolean]>([
    ['a period alone', { from: '2026-12-01T00:00:00Z', to: '2026-12-31T00:00:00Z' }, false],
    ['a period with paging and order', { from: '2026-12-01T00:00:00Z', sort: 'amount', limit: 15 }, false],
    ['empty values', { q: '', status: [], customer: null, without_document: false }, false],
    ['a search', { q: 'Dupont' }, true],
    ['a status', { status: ['credit_note'] }, true],
    ['a payment method', { method: ['card'] }, true],
    ['documents without invoice', { without_invoice: true }, true],
    ['the whole scope', { scope: 'all' }, false],
    ['another scope', { scope: 'mine' }, true],
  ])('narrowed: %s', (_case, narrowing, expected) => {
    expect(isNarrowed(narrowing)).toBe(expected);
  });
});
