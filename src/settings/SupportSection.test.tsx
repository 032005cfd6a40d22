import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, expect, test } from 'vitest';
import '../i18n';
import { diagnostics } from '../services/diagnostics.service.ts';
import { SupportSection } from './SupportSection';

beforeEach(() => {
  window.localStorage.clear();
  diagnostics.clear();
  diagnostics.record({ kind: 'boot', version: '1.114.0' });
});

const disabled = (testId: string) => (screen.getByTestId(testId) as HTMLButtonElement).disabled;

test('a log of page starts alone shows the empty state, with copy and clear disabled', () => {
  render(<SupportSection />);
  expect(screen.getByText('Aucune anomalie')).toBeTruthy();
  expect([disabled('diagnostics-copy'), disabled('diagnostics-clear')]).toEqual([true, true]);
  fireEvent.click(screen.getByTestId('diagnostics-filter-all'));
  expect(within(screen.getByTestId('diagnostics-list')).getByText('app start (1.114.0)')).toBeTruthy();
});

test('anomalies are listed with their count; all entries on request; clearing empties the list', () => {
  render(<SupportSection />);
  act(() => {
    diagnostics.record({ kind: 'request', method: 'GET', path: '/products', status: 200, ms: 12 });
    diagnostics.record({ kind: 'request', method: 'POST', path: '/sales', status: 0, ms: 4000 });
  });
  expect(screen.getByTestId('diagnostics-filter-problems').textContent).toBe('Anomalies (1)');
  const list = () => within(screen.getByTestId('diagnostics-list'));
  expect(list().getAllByRole('listitem').map((item) => item.textContent?.slice(8))).toEqual(['POST/sales → network failure · 4000ms']);
  fireEvent.click(screen.getByTestId('diagnostics-filter-all'));
  expect(list().getAllByRole('listitem')).toHaveLength(3);
  expect([disabled('diagnostics-copy'), disabled('diagnostics-clear')]).toEqual([false, false]);
  fireEvent.click(screen.getByTestId('diagnostics-clear'));
  expect(screen.getByText('Aucune anomalie')).toBeTruthy();
});
