import { describe, expect, it, vi } from 'vitest';
import { settingsSectionWords, type SettingsSectionId } from '../navigation/route-table.ts';
import { createSaveScope } from './save-scope.ts';
import { panelTarget, resolveSection, searchSections, sectionRegistry, sectionSearchText, visibilityContext, visibleSections } from './sections.ts';

const every = new Set(Object.keys(settingsSectionWords) as SettingsSectionId[]);
const owner = { role: 'owner' as const };
const operator = (permissions: Record<string, boolean> = {}) => ({ role: 'operator' as const, permissions });
const shop = { training: false, desktopHost: false, hoursEnabled: true, commissionsEnabled: true };

describe('settings sections', () => {
  it('lists forty sections', () => expect(sectionRegistry).toHaveLength(40));

  it.each<[string, Parameters<typeof visibilityContext>, SettingsSectionId, SettingsSectionId]>([
    ['diagnostics opens support', [owner, shop], 'diagnostics', 'support'],
    ['an operator asking for roles lands on users', [operator(), shop], 'roles', 'users'],
    ['a staff-time manager asking for my hours gets staff time', [operator({ can_manage_staff_time: true }), shop], 'my_hours', 'staff_time'],
    ['an operator sees their own hours', [operator(), shop], 'my_hours', 'my_hours'],
    ['account is hidden in training', [owner, { ...shop, training: true }], 'account', 'users'],
    ['the closing schedule is the real shop’s, out of training’s reach', [owner, { ...shop, training: true }], 'closure', 'users'],
    ['the customer display lives in the desktop host only', [owner, shop], 'customerDisplay', 'users'],
  ])('%s', (_, [viewer, context], requested, expected) => {
    expect(resolveSection(requested, visibilityContext(viewer, context), every)).toBe(expected);
  });

  it('shows an operator only the open sections, and nothing of an absent build', () => {
    const ids = visibleSections(visibilityContext(operator(), shop), every).map((entry) => entry.id);
    expect(ids).toEqual(['register', 'device', 'printer', 'users', 'account', 'security', 'my_rights', 'my_hours', 'my_commission', 'updates', 'support']);
    expect(visibleSections(visibilityContext(owner, shop), new Set<SettingsSectionId>(['register'])).map((entry) => entry.id)).toEqual(['register']);
    expect(resolveSection('roles', visibilityContext(operator(), shop), new Set<SettingsSectionId>(['register']))).toBe('register');
  });

  it('shows nothing gated while the viewer is unknown', () => {
    const ids = visibleSections(visibilityContext(null, shop), every).map((entry) => entry.id);
    expect(ids).not.toContain('roles');
    expect(ids).toContain('my_hours');
  });
});

describe('settings search', () => {
  const texts: Record<string, string> = {
    'settings.keywords_register': 'caisse poste tiroir',
    'register.label_field': 'Nom du poste',
    'settings.keywords_support': 'assistance aide',
    'settings.keywords_diagnostics': 'diagnostic erreurs',
  };
  const translate = (key: string) => texts[key] ?? key;

  it('joins keywords, extra keywords and field labels; a list without the labels', () => {
    expect(sectionSearchText('register', translate)).toBe('caisse poste tiroir Nom du poste');
    expect(sectionSearchText('support', translate, false)).toBe('assistance aide, diagnostic erreurs');
  });

  it.each([
    ['', ['register', 'support']],
    ['   ', ['register', 'support']],
    ['Tiroir', ['register']],
    ['nom poste', ['register']],
    ['DIAGNOSTIC', ['support']],
    ['Réglages', ['register', 'support']],
    ['erreurs tiroir', []],
  ])('the query %j finds %j', (query, expected) => {
    const text = (id: 'register' | 'support') => `${id === 'register' ? 'Poste' : 'Assistance'} reglages ${sectionSearchText(id, translate)}`;
    expect(searchSections(query, ['register', 'support'] as const, text)).toEqual(expected);
  });
});

describe('the set-up hub panel', () => {
  const built = new Set<SettingsSectionId>(['register', 'support', 'users']);
  it.each<[string, Parameters<typeof visibilityContext>[0], SettingsSectionId, ReturnType<typeof panelTarget>]>([
    ['a visible section opens beside the hub', owner, 'register', { kind: 'panel', section: 'register' }],
    ['an older id opens its section', owner, 'diagnostics', { kind: 'panel', section: 'support' }],
    ['a section the viewer does not see goes to the settings screen', operator(), 'roles', { kind: 'screen', section: 'roles' }],
    ['a section not in this build goes to the settings screen', owner, 'printer', { kind: 'screen', section: 'printer' }],
  ])('%s', (_, viewer, requested, expected) => {
    expect(panelTarget(requested, visibilityContext(viewer, shop), built)).toEqual(expected);
  });
});

describe('save scope', () => {
  const block = (dirty: boolean, result: boolean | 'blocked', log: string[], id: string) => ({
    dirty,
    blocked: result === 'blocked',
    save: vi.fn(async () => (log.push(id), result === true)),
    discard: vi.fn(),
  });

  it('saves dirty blocks in order and stops at the first failure', async () => {
    const log: string[] = [];
    const scope = createSaveScope();
    scope.set('c', 3, block(true, true, log, 'c'));
    scope.set('a', 1, block(true, true, log, 'a'));
    scope.set('b', 2, block(true, false, log, 'b'));
    scope.set('clean', 0, block(false, true, log, 'clean'));
    const first = scope.saveAll();
    expect(scope.saveAll()).toBe(first);
    expect(await first).toEqual({ saved: 1, stoppedAt: 'b' });
    expect(log).toEqual(['a', 'b']);
    expect(scope.isSaving()).toBe(false);
  });

  it('stops at a blocked block, discards all, and reports dirty and clean to its owner', async () => {
    const log: string[] = [];
    const report = vi.fn();
    const scope = createSaveScope(report);
    const blocked = { ...block(true, 'blocked', log, 'x'), reveal: vi.fn() };
    scope.set('x', 1, blocked);
    expect(report).toHaveBeenLastCalledWith(true);
    expect(await scope.saveAll()).toEqual({ saved: 0, stoppedAt: 'x' });
    expect(log).toEqual([]);
    expect(blocked.reveal).toHaveBeenCalledTimes(1);
    scope.discardAll();
    expect(blocked.discard).toHaveBeenCalled();
    scope.remove('x');
    expect(report).toHaveBeenLastCalledWith(false);
  });
});
