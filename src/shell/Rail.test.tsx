import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, expect, test } from 'vitest';
import { screenRegistry, type AccessContext } from '../navigation/registry.ts';
import { Rail } from './Rail';

const access: AccessContext = {
  viewer: { role: 'owner', permissions: {} }, training: false, tarvoLinked: false, tradeInsOffered: false,
  built: new Set(screenRegistry.map((entry) => entry.id)),
};

beforeEach(() => {
  window.localStorage.clear();
  window.innerWidth = 1280;
});

test('badges on their items, their sum on a collapsed group, the alert on settings', () => {
  render(
    <Rail
      access={access}
      current="settings"
      onOpen={() => undefined}
      counts={{ approvisionnement: { count: 120, labelKey: 'nav.to_order_badge' }, sorties: { count: 3, labelKey: 'nav.expiry_badge' } }}
      settingsAlert="Attestation à signer · Heures à valider"
    />,
  );
  expect(screen.getByTestId('rail-badge-approvisionnement').textContent).toBe('99+');
  expect(screen.getByTestId('rail-badge-sorties').textContent).toBe('3');
  expect(screen.queryByTestId('rail-group-badge-stock')).toBeNull();
  expect(screen.getByRole('status', { name: 'Attestation à signer · Heures à valider' })).toBeTruthy();

  fireEvent.click(screen.getByTestId('rail-group-stock').querySelector('button')!);
  expect(screen.queryByTestId('rail-badge-sorties')).toBeNull();
  expect(screen.getByTestId('rail-group-badge-stock').textContent).toBe('99+');
  expect(screen.queryByTestId('rail-group-badge-gestion')).toBeNull();
});
