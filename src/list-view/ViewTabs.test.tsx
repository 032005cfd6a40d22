import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, test, vi } from 'vitest';
import '../i18n';
import type { ListViews } from './use-list-views.ts';
import type { SavedView } from './views.ts';
import { ViewTabs } from './ViewTabs.tsx';

const view = (id: string, kind: SavedView['kind'], position: number, owner_id = 'u-1'): SavedView => ({
  id,
  kind,
  name: id,
  position,
  owner_id,
  def: { v: 1, query: {}, columns: { v: 1, order: [], hidden: [] } },
});
const SAVED = [view('Commune', 'shared', 0, 'u-9'), view('Mienne', 'personal', 0), view('Autre', 'personal', 1)];

function showTabs(patch: Partial<ListViews>) {
  const views: ListViews = {
    systemViews: [{ id: 'all', label: 'Tous', query: {} }],
    savedViews: SAVED,
    selectedId: 'all',
    selectedSaved: null,
    dirty: false,
    canSave: true,
    isOwner: false,
    canManage: (saved) => saved.owner_id === 'u-1' && saved.kind === 'personal',
    select: vi.fn(),
    save: vi.fn(async () => {}),
    saveAs: vi.fn(async () => true),
    revert: vi.fn(),
    rename: vi.fn(async () => true),
    remove: vi.fn(async () => {}),
    move: vi.fn(async () => {}),
    share: vi.fn(async () => {}),
    pin: vi.fn(async () => {}),
    ...patch,
  };
  render(<ViewTabs views={views} />);
  return views;
}

const menuEntries = async (user: ReturnType<typeof userEvent.setup>) => {
  await user.click(screen.getByTestId('view-menu-button'));
  return screen.getAllByRole('menuitem').map((item) => item.textContent);
};

const PIN = "Épingler sur Aujourd'hui";
test.for<[string, Partial<ListViews>, string[]]>([
  // The first personal view cannot move left: the shared ones are another row.
  ['the first personal view of its author', { selectedId: 'Mienne', selectedSaved: SAVED[1] }, [PIN, 'Renommer', 'Déplacer à droite', 'Supprimer']],
  ['the last personal view, for an owner', { selectedId: 'Autre', selectedSaved: SAVED[2], isOwner: true }, [PIN, 'Renommer', 'Déplacer à gauche', 'Partager avec l’équipe', 'Supprimer']],
  ['a shared view, for an owner', { selectedId: 'Commune', selectedSaved: SAVED[0], isOwner: true, canManage: () => true }, [PIN, 'Renommer', 'Supprimer']],
  ['a shared view, for an operator: only to pin', { selectedId: 'Commune', selectedSaved: SAVED[0] }, [PIN]],
])('the menu of %s', async ([, patch, expected]) => {
  showTabs(patch);
  expect(await menuEntries(userEvent.setup())).toEqual(expected);
});

test('pinning from the menu pins the selected view', async () => {
  const user = userEvent.setup();
  const views = showTabs({ selectedId: 'Commune', selectedSaved: SAVED[0] });
  await user.click(screen.getByTestId('view-menu-button'));
  await user.click(screen.getByTestId('view-pin'));
  expect(views.pin).toHaveBeenCalledWith(SAVED[0]);
});

test('a changed view offers to revert, save and save as; a name is asked, and a shared one only of an owner', async () => {
  const user = userEvent.setup();
  const views = showTabs({ selectedId: 'Mienne', selectedSaved: SAVED[1], dirty: true });
  expect(screen.getByTestId('view-dirty').textContent).toContain('modifiée');
  await user.click(screen.getByTestId('view-save'));
  expect(views.save).toHaveBeenCalled();
  await user.click(screen.getByTestId('view-save-as'));
  expect(screen.queryByTestId('view-name-shared')).toBeNull();
  await user.type(screen.getByTestId('view-name'), '  Sorties du mois  {Enter}');
  expect(views.saveAs).toHaveBeenCalledWith('Sorties du mois', 'personal');
});

test('in training only the views show: nothing to save or manage', () => {
  showTabs({ selectedId: 'all', dirty: true, canSave: false, savedViews: [] });
  expect(screen.getAllByRole('tab')).toHaveLength(1);
  expect([screen.queryByTestId('view-save-as'), screen.queryByTestId('view-revert'), screen.queryByTestId('view-menu-button')]).toEqual([null, null, null]);
});
