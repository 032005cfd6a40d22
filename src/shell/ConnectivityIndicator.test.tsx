import { act, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import { beforeAll, expect, test, vi } from 'vitest';
import connectivityTexts from '../i18n/locales/fr/connectivity.json';
import { createConnectivityMonitor } from '../services/connectivity.service.ts';
import { ConnectivityIndicator } from './ConnectivityIndicator.tsx';

beforeAll(async () => {
  await i18next.use(initReactI18next).init({ lng: 'fr', resources: { fr: { translation: { connectivity: connectivityTexts } } } });
});

test('shows offline with its spoken text, then the check mark once back, and lends the probe while shown', async () => {
  vi.useFakeTimers();
  const monitor = createConnectivityMonitor(() => {});
  const setProbe = vi.spyOn(monitor, 'setProbe');
  const { unmount } = render(<ConnectivityIndicator monitor={monitor} />);
  expect(setProbe).toHaveBeenLastCalledWith(expect.any(Function));
  expect(screen.getByRole('status').textContent).toBe('');

  act(() => monitor.reportFailure());
  await act(() => vi.advanceTimersByTimeAsync(1000));
  expect(screen.getByRole('status', { name: 'Hors ligne — les ventes sont suspendues' }).textContent).toBe('Hors ligne');

  act(() => monitor.reportSuccess());
  expect(screen.getByRole('status').textContent).toContain('Connexion rétablie');
  await act(() => vi.advanceTimersByTimeAsync(1200));
  expect(screen.getByRole('status').textContent).toBe('');

  unmount();
  expect(setProbe).toHaveBeenLastCalledWith(null);
  vi.useRealTimers();
});
