import { describe, expect, test } from 'vitest';
import type { DiagnosticsEntry } from '../services/diagnostics.service.ts';
import { anomalyCount, diagnosticsRows, holdsOnlyStarts } from './diagnostics-list.ts';

const at = new Date(2026, 2, 14, 9, 5, 7).getTime();
const LOG: DiagnosticsEntry[] = [
  { id: 1, at, kind: 'boot', version: '1.114.0' },
  { id: 2, at, kind: 'request', method: 'GET', path: '/products?q=•', status: 200, ms: 38 },
  { id: 3, at, kind: 'request', method: 'POST', path: '/sales', status: 0, ms: 4002 },
  { id: 4, at, kind: 'request', method: 'POST', path: '/sales', status: 422, ms: 51, body: '{"message":"SALE_TOTAL_MISMATCH"}' },
  { id: 5, at, kind: 'console', level: 'log', text: 'printer ready' },
  { id: 6, at, kind: 'console', level: 'warn', text: 'display zoom refused' },
  { id: 7, at, kind: 'fault', text: 'TypeError: x is undefined', stack: 'at f (a.js:1)' },
];

describe('the diagnostics list', () => {
  test('shows every entry as time, label and text, anomalies marked', () => {
    expect(diagnosticsRows(LOG, 'all').map(({ time, label, text, anomaly }) => [time, label, text, anomaly])).toEqual([
      ['09:05:07', 'start', 'app start (1.114.0)', false],
      ['09:05:07', 'GET', '/products?q=• → 200 · 38ms', false],
      ['09:05:07', 'POST', '/sales → network failure · 4002ms', true],
      ['09:05:07', 'POST', '/sales → 422 · 51ms · {"message":"SALE_TOTAL_MISMATCH"}', true],
      ['09:05:07', 'log', 'printer ready', false],
      ['09:05:07', 'warn', 'display zoom refused', true],
      ['09:05:07', 'crash', 'TypeError: x is undefined', true],
    ]);
  });

  test('the anomalies filter keeps faults, warnings and errors, and failed requests, and counts them', () => {
    expect(diagnosticsRows(LOG, 'problems').map((row) => row.id)).toEqual([3, 4, 6, 7]);
    expect(anomalyCount(LOG)).toBe(4);
  });

  test.for([
    { title: 'an empty log', entries: [], only: true },
    { title: 'page starts alone', entries: [LOG[0]!, { ...LOG[0]!, id: 9 }], only: true },
    { title: 'a start and a request', entries: LOG.slice(0, 2), only: false },
  ])('$title holds only starts: $only', ({ entries, only }) => {
    expect(holdsOnlyStarts(entries)).toBe(only);
  });
});
