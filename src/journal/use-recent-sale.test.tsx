import { render } from '@testing-library/react';
import { beforeEach, expect, it } from 'vitest';
import { createRecentPages, currentRecentPagesKey } from '../navigation/recent-pages.ts';
import { screenRegistry, type AccessContext } from '../navigation/registry.ts';
import { NavigationProvider } from '../shell/navigation-state';
import { RecordPanelsProvider } from '../shell/record-panels';
import { useRecentSale } from './use-recent-sale.ts';

const access: AccessContext = {
  viewer: { role: 'owner', permissions: {} }, training: false, tarvoLinked: false, tradeInsOffered: false,
  built: new Set(screenRegistry.map((entry) => entry.id)),
};
const token = (claims: object) => `x.${btoa(JSON.stringify(claims)).replace(/=+$/, '')}.y`;

function Probe({ sale }: { sale: { id: string; receiptNumber: string } | null }) {
  useRecentSale(sale);
  return null;
}
const mount = (sale: { id: string; receiptNumber: string } | null) =>
  render(
    <NavigationProvider access={access}>
      <RecordPanelsProvider>
        <Probe sale={sale} />
      </RecordPanelsProvider>
    </NavigationProvider>,
  );
const recent = () => createRecentPages(window.localStorage).read(currentRecentPagesKey()).map(({ hash, title, term }) => ({ hash, title, term }));

beforeEach(() => {
  window.localStorage.clear();
  window.sessionStorage.setItem('jwt', token({ sub: 'u1', establishmentId: 'e1' }));
  window.history.replaceState(null, '', '#/journal/sale/s1');
});

it('notes the sale the journal opens on, found again by its receipt number; no sale, no note', () => {
  const { unmount } = mount(null);
  expect(recent()).toEqual([]);
  unmount();
  mount({ id: 's1', receiptNumber: 'T-2026-000042' });
  expect(recent()).toEqual([{ hash: '#/journal/sale/s1', title: 'Ticket T-2026-000042', term: 'T-2026-000042' }]);
});
