import { beforeAll, describe, expect, test } from 'vitest';
import { translations } from '../i18n';
import { namespacesOf } from '../i18n/on-demand-namespaces.ts';
import type { ScreenId } from '../navigation/route-table.ts';
import type { RightsHolder } from '../permissions/permissions.ts';
import { visibilityContext } from '../settings/sections.ts';
import { localEntries, matchLocal } from './local-entries.ts';

beforeAll(() => translations.loadNamespaces([...namespacesOf('frame')]));

const built = new Set<ScreenId>(['caisse', 'catalogue', 'sorties', 'settings', 'clotures']);
const owner: RightsHolder = { role: 'owner' };
const seller: RightsHolder = { role: 'operator', permissions: { can_sell: true } };

function entriesFor(viewer: RightsHolder, training = false, recent: { hash: string; title: string }[] = []) {
  return localEntries({
    access: { viewer, training, tarvoLinked: false, tradeInsOffered: false, built },
    visibility: visibilityContext(viewer, { training, desktopHost: false }),
    recent: recent.map((page) => ({ ...page, at: 0 })),
    translate: (key) => translations.i18n.t(key),
  });
}
const ids = (entries: { id: string }[]) => entries.map((entry) => entry.id);

describe('local entries', () => {
  test('actions and screens only where the viewer may go, in this build', () => {
    const all = ids(entriesFor(owner));
    expect(all).toEqual(expect.arrayContaining(['action:new_sale', 'action:import_products', 'action:stock_exit', 'action:z_closure', 'screen:catalogue']));
    // Their screen is not in this build, or their section is not.
    expect(all.filter((id) => id === 'action:new_price_rule' || id === 'action:new_supplier_order')).toEqual([]);

    const sellers = ids(entriesFor(seller));
    expect(sellers.filter((id) => id.startsWith('action:'))).toEqual(['action:new_sale']);
    expect(sellers).not.toContain('screen:catalogue');
  });

  test('training keeps out the screens closed in training and what leads to them', () => {
    const training = ids(entriesFor(owner, true));
    expect(training).not.toContain('screen:sorties');
    expect(training).not.toContain('action:stock_exit');
    expect(training).toContain('action:new_sale');
  });

  test('a settings section is found by its title and by its keywords; a recent page only where it still leads', () => {
    const entries = entriesFor(owner, false, [
      { hash: '#/catalog/product/p-1', title: 'Casque vélo' },
      { hash: '#/supply/orders/o-1', title: 'Commande Shimano' },
    ]);
    expect(ids(matchLocal(entries, 'imprimante'))).toContain('settings:printer');
    expect(ids(matchLocal(entries, 'rouleau papier'))).toContain('settings:printer');
    expect(ids(matchLocal(entries, ''))).toEqual(['recent:#/catalog/product/p-1']);
    expect(ids(matchLocal(entries, 'casque'))).toEqual(['recent:#/catalog/product/p-1']);
  });

  test('the help centre is found by its keywords', () => {
    expect(ids(matchLocal(entriesFor(owner), 'tutoriel'))).toContain('help');
    expect(ids(matchLocal(entriesFor(seller), 'comment faire'))).toContain('help');
  });
});
