import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import '../../i18n';
import { createSettingStore } from '../../services/setting-store.ts';
import { sanitiseLocalDisplaySettings } from '../windows/local-display-settings.ts';
import { DEVICES_POLL_MS, LanDevicesSection } from './LanDevicesSection';
import { fakeLanServer, running } from './lan-testing.ts';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function renderSection(tablets: boolean) {
  const server = fakeLanServer();
  const localSettings = createSettingStore(sanitiseLocalDisplaySettings, () => ({ tablets }), () => {});
  render(<LanDevicesSection commands={server.commands} state={server.state} settings={server.settings} localSettings={localSettings} />);
  return { server, localSettings };
}
const settle = (ms = 0) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

test('switched on in this visit: the firewall hint, the status polled every 3 s, then the count of displays', async () => {
  const { server, localSettings } = renderSection(false);
  expect(server.calls).toEqual([]);
  fireEvent.click(screen.getByTestId('lan-devices-switch'));
  expect(localSettings.get().tablets).toBe(true);
  await settle();
  expect(screen.getByTestId('lan-devices-firewall-hint')).toBeTruthy();
  expect(screen.getByTestId('lan-devices-count').textContent).toBe('Aucun appareil connecté');
  server.answers.set('lan_display_status', () => running({ clients: [{ id: 'a', sinceMs: 1 }, { id: 'b', sinceMs: 2 }] }));
  await settle(DEVICES_POLL_MS);
  expect(screen.getByTestId('lan-devices-count').textContent).toBe('2 appareils connectés');
  expect(screen.queryByTestId('lan-devices-firewall-hint')).toBeNull();
  expect(server.named('lan_display_status')).toHaveLength(2);
});

test('disconnect all asks first, then draws a new key; switching off forgets the address change', async () => {
  const { server } = renderSection(true);
  server.state.addressChanged.set(true);
  await settle();
  expect(screen.getByTestId('lan-devices-address-changed')).toBeTruthy();
  const key = server.settings.get().secret;
  fireEvent.click(screen.getByTestId('lan-devices-disconnect-all'));
  expect(screen.getByText('Chaque appareil devra être associé à nouveau.')).toBeTruthy();
  expect(server.settings.get().secret).toBe(key);
  fireEvent.click(screen.getByTestId('lan-disconnect-confirm-ok'));
  expect(server.settings.get().secret).not.toBe(key);

  fireEvent.click(screen.getByTestId('lan-devices-switch'));
  expect(server.state.addressChanged.get()).toBe(false);
});

test('a failed start offers a retry with the stored settings', async () => {
  const { server } = renderSection(true);
  server.state.startFailure.set('bind');
  await settle();
  expect(screen.getByTestId('lan-devices-start-failed').textContent).toContain('l’adresse est peut-être déjà utilisée');
  fireEvent.click(screen.getByTestId('lan-devices-retry'));
  await settle();
  expect(server.named('lan_display_start')).toHaveLength(1);
  expect(screen.queryByTestId('lan-devices-start-failed')).toBeNull();
});
