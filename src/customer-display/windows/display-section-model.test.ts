import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createSettingStore } from '../../services/setting-store.ts';
import { createDisplayWindowManager } from './display-window-manager.ts';
import { customerCandidates, monitorChoiceOf, useDisplaySection } from './display-section-model.ts';
import { createFakeDisplayHost, monitor } from './fake-display-host.ts';
import { sanitiseBounds, sanitiseLocalDisplaySettings, type SavedMonitor } from './local-display-settings.ts';
import { numberMonitors } from './monitors.ts';

const till = monitor('eDP-1', 0, 0, 1920, 1080);
const hdmi = monitor('HDMI-1', 1920, 0, 1280, 1024);
const dp = monitor('DP-2', 3200, 0, 1600, 900);
const hdmiSaved: SavedMonitor = { name: 'HDMI-1', x: 1920, y: 0, width: 1280, height: 1024 };

function section(stored: unknown = { enabled: true, tablets: true }, monitors = [till, hdmi, dp]) {
  const { host, fake } = createFakeDisplayHost(monitors);
  const store = createSettingStore(sanitiseLocalDisplaySettings, () => stored, () => {});
  const geometry = createSettingStore(sanitiseBounds, () => null, () => {});
  const manager = createDisplayWindowManager({ host, settings: store, geometry, translate: String });
  const view = renderHook(() => useDisplaySection({ store, manager, translate: (key) => key }));
  return { ...view, store, manager, host, fake };
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the customer display section', () => {
  it('saves the draft over the stored settings, keeping the tablets switch', async () => {
    const { result, store } = section();
    await waitFor(() => expect(result.current.list).not.toBeNull());
    expect(result.current.mode).toBe('native');
    act(() => result.current.setDraft({ ...result.current.draft, placement: 'window', monitor: hdmiSaved }));
    expect(result.current.dirty).toBe(true);
    act(() => result.current.save());
    expect(store.get()).toEqual({ enabled: true, placement: 'window', monitor: hdmiSaved, tablets: true });
    expect(result.current.dirty).toBe(false);
    act(() => result.current.setDraft({ ...result.current.draft, enabled: false }));
    act(() => result.current.discard());
    expect(result.current.draft.enabled).toBe(true);
  });

  it('follows settings changed elsewhere unless the draft was edited', () => {
    const { result, store } = section();
    act(() => void store.save({ ...store.get(), placement: 'window' }));
    expect(result.current.draft.placement).toBe('window');
    act(() => result.current.setDraft({ ...result.current.draft, monitor: hdmiSaved }));
    act(() => void store.save({ ...store.get(), enabled: false }));
    expect(result.current.draft).toEqual({ enabled: true, placement: 'window', monitor: hdmiSaved });
  });

  it('shows the display state only while the draft is what is stored', async () => {
    const { result, manager } = section({ enabled: true, monitor: hdmiSaved });
    await act(() => manager.checkMonitors());
    expect(result.current.state).toEqual({ kind: 'shown', screen: 2 });
    act(() => result.current.setDraft({ ...result.current.draft, monitor: null }));
    expect(result.current.state).toBeNull();
  });

  it('lists the monitors every 3 s and keeps the last list when a listing fails', async () => {
    vi.useFakeTimers();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { result, host, fake } = section();
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(result.current.list?.monitors).toHaveLength(3);
    fake.monitors = [till, hdmi];
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(result.current.list?.monitors).toHaveLength(2);
    vi.spyOn(host, 'availableMonitors').mockRejectedValue(new Error('gone'));
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(result.current.list?.monitors).toHaveLength(2);
    expect(error).toHaveBeenCalledWith('customer display: monitor list failed', expect.any(Error));
  });

  it('makes identify unavailable for 4 s after a press', async () => {
    vi.useFakeTimers();
    const { result, fake } = section();
    await act(() => vi.advanceTimersByTimeAsync(10));
    act(() => result.current.identify());
    expect(result.current.identifyBusy).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect([...fake.windows.keys()]).toEqual(['identify-1', 'identify-2', 'identify-3']);
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect(result.current.identifyBusy).toBe(false);
    expect(fake.windows.size).toBe(0);
  });
});

describe('the monitor choice', () => {
  const list = { monitors: numberMonitors([till, hdmi, dp]), till: { x: 0, y: 0, width: 1920, height: 1080 } };
  it.each([
    ['nothing saved', null, { kind: 'auto' }],
    ['a plugged monitor', hdmiSaved, { kind: 'plugged', number: 2 }],
    ['a renamed monitor still at its place', { ...hdmiSaved, name: 'HDMI-9' }, { kind: 'plugged', number: 2 }],
    ['a monitor no longer there', { name: 'VGA-1', x: 5000, y: 0, width: 1024, height: 768 }, { kind: 'unplugged', number: undefined }],
  ])('%s', (_, saved, expected) => {
    const choice = monitorChoiceOf(saved, list);
    expect({ kind: choice.kind, ...(choice.kind === 'auto' ? {} : { number: 'number' in choice.monitor ? choice.monitor.number : undefined }) }).toEqual(expected);
  });

  it('offers every monitor but the till one', () => {
    expect(customerCandidates(list).map((m) => m.number)).toEqual([2, 3]);
  });
});
