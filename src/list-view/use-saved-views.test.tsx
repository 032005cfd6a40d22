import { notifyManager } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import '../i18n';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import { currentToasts, dismissToast } from '../components/toast/toast-store.ts';
import type { ViewDef } from './views.ts';
import { queryWrapper } from '../testing/query-client.ts';

const { useSavedViews } = await import('./use-saved-views.ts');
const { adopt } = await import('../services/session.service.ts');
const { storageKeys } = await import('../services/stored-identity.ts');

notifyManager.setScheduler((callback) => callback());

const standin = await serveStandinForFile();
beforeEach(() => {
  sessionStorage.clear();
  standin.db.prepare("DELETE FROM records WHERE family = 'saved_view'").run();
  adopt(standin.token(), 'fr');
});
afterEach(() => {
  vi.restoreAllMocks();
  for (const toast of currentToasts()) dismissToast(toast.id);
});

const def: ViewDef = { v: 1, query: { status: 'paid' }, columns: { v: 1, order: ['ref'], hidden: [] } };
const toasts = () => currentToasts().map((toast) => toast.message);

async function renderViews() {
  const wrapper = queryWrapper();
  const hook = renderHook(() => useSavedViews('products'), { wrapper });
  await waitFor(() => expect(hook.result.current.loaded).toBeDefined());
  return hook;
}

const names = (hook: Awaited<ReturnType<typeof renderViews>>) => hook.result.current.views.map((view) => `${view.kind}:${view.name}`);

describe('saved views of a list', () => {
  test('made, renamed, moved within their kind and shared by an owner', async () => {
    const hook = await renderViews();
    await act(async () => {
      await hook.result.current.create('personal', 'Payées', def);
      await hook.result.current.create('personal', 'Impayées', def);
      await hook.result.current.create('shared', 'Commune', def);
    });
    expect(names(hook)).toEqual(['shared:Commune', 'personal:Payées', 'personal:Impayées']);
    const [, paid, unpaid] = hook.result.current.views;
    await act(() => hook.result.current.move(unpaid!, -1));
    expect(names(hook)).toEqual(['shared:Commune', 'personal:Impayées', 'personal:Payées']);
    await act(() => hook.result.current.share(paid!));
    expect(names(hook)).toEqual(['shared:Commune', 'shared:Payées', 'personal:Impayées']);
    expect(toasts()).toEqual([]);
  });

  test('a move at the edge of its kind sends nothing', async () => {
    const hook = await renderViews();
    await act(async () => {
      await hook.result.current.create('shared', 'Commune', def);
      await hook.result.current.create('personal', 'Mienne', def);
    });
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    await act(() => hook.result.current.move(hook.result.current.views[0]!, 1));
    await act(() => hook.result.current.move(hook.result.current.views[1]!, -1));
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  test('a refusal shows its toast; a failed change reads the views again', async () => {
    const hook = await renderViews();
    await act(async () => void (await hook.result.current.create('personal', 'Payées', def)));
    await act(async () => expect(await hook.result.current.create('personal', 'payées', def)).toBeNull());
    expect(toasts()).toEqual(['Une vue porte déjà ce nom.']);

    // Deleted elsewhere: the change is refused and the list no longer shows it.
    const [gone] = hook.result.current.views;
    standin.db.prepare("DELETE FROM records WHERE family = 'saved_view'").run();
    await act(async () => expect(await hook.result.current.change(gone!, { name: 'Réglées' })).toBeNull());
    expect(toasts()).toEqual(['Une vue porte déjà ce nom.', 'Cette vue n\'existe plus.']);
    await waitFor(() => expect(hook.result.current.views).toEqual([]));
  });

  test('in training nothing is read or saved: only the system views exist', async () => {
    sessionStorage.setItem(storageKeys.training, JSON.stringify({ token: standin.token(), supervisorName: 'Léa Martin' }));
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const hook = await renderViews();
    expect([hook.result.current.views, hook.result.current.canSave]).toEqual([[], false]);
    await act(async () => expect(await hook.result.current.create('personal', 'Payées', def)).toBeNull());
    expect(fetchSpy).not.toHaveBeenCalled();
  });
});
