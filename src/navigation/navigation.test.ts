import { beforeEach, describe, expect, it } from 'vitest';
import { createRecentPages, recentPagesKey, RECENT_MAX_AGE_MS } from './recent-pages.ts';
import { allowedScreens, fallbackScreen, railLayout, screenRegistry, type AccessContext } from './registry.ts';
import type { ScreenId } from './route-table.ts';

const every = new Set(screenRegistry.map((entry) => entry.id));
const context = (viewer: AccessContext['viewer'], extra: Partial<AccessContext> = {}): AccessContext => ({
  viewer, training: false, tarvoLinked: false, tradeInsOffered: false, built: every, ...extra,
});
const owner = { role: 'owner' as const, permissions: {} };
const seller = { role: 'operator' as const, permissions: { can_sell: true, can_view_catalogue: true, can_view_inventory: true } };
const railOf = (c: AccessContext) => {
  const layout = railLayout(c);
  return [...layout.home, ...layout.modes, ...layout.groups.flatMap((group) => group.screens), ...layout.footer].map((entry) => entry.id);
};

describe('access and fallback', () => {
  it.each<[string, AccessContext, ScreenId, ScreenId]>([
    ['operator without stats', context(seller), 'statistiques', 'caisse'],
    ['owner', context(owner), 'statistiques', 'statistiques'],
    ['operator without any screen', context({ role: 'operator', permissions: {} }), 'journal', 'accueil'],
    ['viewer not known yet', context(null), 'journal', 'accueil'],
    ['screen not in this build', context(owner, { built: new Set<ScreenId>(['settings']) }), 'caisse', 'settings'],
    ['training keeps a closed screen to say so', context(owner, { training: true }), 'inventaire', 'inventaire'],
    ['owner-only for an operator', context(seller), 'registreReprises', 'caisse'],
  ])('%s', (_, c, requested, landing) => expect(fallbackScreen(requested, c)).toBe(landing));

  it('leaves workshop and closed screens out of the fallback in training', () => {
    const allowed = allowedScreens(context(owner, { training: true }));
    expect(allowed).not.toContain('atelier');
    expect(allowed).not.toContain('inventaire');
    expect(allowed[0]).toBe('caisse');
  });

  it('builds the rail: home, modes, groups in order, footer; empty groups left out', () => {
    expect(railOf(context(seller))).toEqual(['accueil', 'caisse', 'catalogue', 'inventaire', 'sorties', 'settings']);
    const ownerRail = railLayout(context(owner, { tarvoLinked: true, tradeInsOffered: true }));
    expect(ownerRail.modes.map((entry) => entry.id)).toEqual(['caisse', 'atelier', 'location']);
    expect(ownerRail.groups.map(({ group }) => group)).toEqual(['ventes', 'stock', 'gestion']);
    expect(railOf(context(owner))).not.toContain('location');
    expect(railOf(context(owner))).not.toContain('registreReprises');
    expect(railOf(context(owner, { training: true }))).not.toContain('atelier');
    expect(railOf(context(owner, { training: true }))).toContain('inventaire');
    expect(railOf(context(null))).toEqual(['accueil', 'settings']);
  });
});

describe('recent pages', () => {
  let now = 1_000_000_000_000;
  let storage: Storage;
  beforeEach(() => {
    storage = window.localStorage;
    storage.clear();
  });
  const pages = () => createRecentPages(storage, () => now);
  const key = recentPagesKey('e1', 'u1', false);

  it('keeps twenty, newest first, one entry per address', () => {
    const recent = pages();
    for (let i = 0; i < 21; i++) {
      now += 1;
      recent.note(key, { hash: `#/quotes/q${i}`, title: `Quote ${i}` });
    }
    recent.note(key, { hash: '#/quotes/q5', title: 'Quote 5' });
    const read = recent.read(key);
    expect(read).toHaveLength(20);
    expect(read[0]!.hash).toBe('#/quotes/q5');
    expect(read.filter((page) => page.hash === '#/quotes/q5')).toHaveLength(1);
    expect(read.some((page) => page.hash === '#/quotes/q0')).toBe(false);
  });

  it('drops entries older than thirty days, pages without a record, and keys without shop or user', () => {
    const recent = pages();
    recent.note(key, { hash: '#/quotes/old', title: 'Old' });
    recent.note(key, { hash: '#/quotes', title: 'List' });
    now += RECENT_MAX_AGE_MS;
    expect(recent.read(key)).toEqual([]);
    expect(recentPagesKey(null, 'u1', false)).toBeNull();
    expect(recentPagesKey('e1', 'u1', true)).toBe('tarvo.caisse.recentPages.e1.u1.training');
    recent.note(key, { hash: '#/quotes/q', title: 'Q' });
    recent.clearAll();
    expect(storage.length).toBe(0);
  });
});
