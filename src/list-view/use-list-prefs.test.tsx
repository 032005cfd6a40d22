import { notifyManager } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import type { ListPref } from './columns.ts';
import { queryWrapper } from '../testing/query-client.ts';

const { useListPrefs, RESIZE_STORE_DELAY_MS } = await import('./use-list-prefs.ts');
const { adopt } = await import('../services/session.service.ts');

// Cache changes reach the hook in the same tick, so "shown at once" can be read right after the call.
notifyManager.setScheduler((callback) => callback());

const standin = await serveStandinForFile();
beforeEach(() => {
  sessionStorage.clear();
  standin.db.prepare("DELETE FROM records WHERE family = 'list_pref'").run();
  adopt(standin.token(), 'fr');
});
afterEach(() => vi.restoreAllMocks());

const stored = async () => ((await (await standin.request(`/establishments/${standin.shop.establishmentId}/list-prefs/products`, { token: standin.token() })).json()) as { pref: ListPref | null }).pref;
const puts = (spy: { mock: { calls: [RequestInfo | URL, RequestInit?][] } }) => spy.mock.calls.filter(([, init]) => init?.method === 'PUT').length;

function renderPrefs() {
  const wrapper = queryWrapper();
  return renderHook(() => useListPrefs('products'), { wrapper });
}

const layout = (widths?: Record<string, number>): ListPref => ({ v: 1, order: ['name', 'ref'], hidden: ['note'], ...(widths ? { widths } : {}) });

test('a layout shows at once and is stored; the next screen reads it back', async () => {
  const first = renderPrefs();
  await waitFor(() => expect(first.result.current.prefs).toBeNull());
  act(() => first.result.current.setPrefs(layout()));
  expect(first.result.current.prefs).toEqual(layout());
  await waitFor(async () => expect(await stored()).toEqual(layout()));
  first.unmount();

  const again = renderPrefs();
  await waitFor(() => expect(again.result.current.prefs).toEqual(layout()));
});

test('a refused write puts the previous layout back', async () => {
  const view = renderPrefs();
  act(() => view.result.current.setPrefs(layout()));
  await waitFor(async () => expect(await stored()).toEqual(layout()));
  // The service refuses a width of no pixels.
  act(() => view.result.current.setPrefs(layout({ name: 0 })));
  expect(view.result.current.prefs).toEqual(layout({ name: 0 }));
  await waitFor(() => expect(view.result.current.prefs).toEqual(layout()));
  expect(await stored()).toEqual(layout());
});

test('resize steps show at once and are stored once, after they stop', async () => {
  const fetchSpy = vi.spyOn(globalThis, 'fetch');
  const view = renderPrefs();
  await waitFor(() => expect(view.result.current.prefs).toBeNull());
  act(() => {
    for (const width of [150, 170, 190]) view.result.current.resizePrefs(layout({ name: width }));
  });
  expect(view.result.current.prefs).toEqual(layout({ name: 190 }));
  expect(puts(fetchSpy)).toBe(0);
  await waitFor(async () => expect(await stored()).toEqual(layout({ name: 190 })));
  // Past the delay once more: nothing else is sent.
  await new Promise((resolve) => setTimeout(resolve, RESIZE_STORE_DELAY_MS * 2));
  expect(puts(fetchSpy)).toBe(1);
});

test('a released resize is stored at once, and drops the step waiting before it', async () => {
  const fetchSpy = vi.spyOn(globalThis, 'fetch');
  const view = renderPrefs();
  await waitFor(() => expect(view.result.current.prefs).toBeNull());
  act(() => {
    view.result.current.resizePrefs(layout({ name: 150 }));
    view.result.current.resizePrefs(layout({ name: 200 }), true);
  });
  expect(puts(fetchSpy)).toBe(1);
  await waitFor(async () => expect(await stored()).toEqual(layout({ name: 200 })));
  await new Promise((resolve) => setTimeout(resolve, RESIZE_STORE_DELAY_MS * 2));
  expect(puts(fetchSpy)).toBe(1);
});
