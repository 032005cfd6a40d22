import { describe, expect, it } from 'vitest';
import { createSettingStore } from '../../services/setting-store.ts';
import { DEFAULT_LOCAL_DISPLAY_SETTINGS, sanitiseBounds, sanitiseLocalDisplaySettings } from './local-display-settings.ts';

const screen = { name: 'HDMI-1', x: 1920, y: 0, width: 1280, height: 1024 };

describe('the local display settings', () => {
  it.each([
    ['nothing stored', null, DEFAULT_LOCAL_DISPLAY_SETTINGS],
    ['not an object', [true], DEFAULT_LOCAL_DISPLAY_SETTINGS],
    ['a whole record', { enabled: true, monitor: screen, placement: 'window', tablets: true }, { enabled: true, monitor: screen, placement: 'window', tablets: true }],
    ['switches only when exactly true', { enabled: 'true', tablets: 1 }, DEFAULT_LOCAL_DISPLAY_SETTINGS],
    ['an unknown placement', { placement: 'Window' }, DEFAULT_LOCAL_DISPLAY_SETTINGS],
    ['a name that is not a text', { monitor: { ...screen, name: 42 } }, { ...DEFAULT_LOCAL_DISPLAY_SETTINGS, monitor: { ...screen, name: null } }],
    ['a monitor of zero width', { monitor: { ...screen, width: 0 } }, DEFAULT_LOCAL_DISPLAY_SETTINGS],
    ['a monitor at a fractional spot', { monitor: { ...screen, x: 10.5 } }, DEFAULT_LOCAL_DISPLAY_SETTINGS],
    ['a monitor given in texts', { monitor: { ...screen, height: '1024' } }, DEFAULT_LOCAL_DISPLAY_SETTINGS],
    ['negative positions are fine', { monitor: { ...screen, x: -1280, y: -200 } }, { ...DEFAULT_LOCAL_DISPLAY_SETTINGS, monitor: { ...screen, x: -1280, y: -200 } }],
  ])('sanitises %s', (_, stored, expected) => {
    expect(sanitiseLocalDisplaySettings(stored)).toEqual(expected);
  });

  it.each([
    [{ x: 10, y: -5, width: 800, height: 600, extra: 1 }, { x: 10, y: -5, width: 800, height: 600 }],
    [{ x: 10, y: 5, width: 800, height: -600 }, null],
    [{ x: 10, width: 800, height: 600 }, null],
    ['800x600', null],
  ])('keeps the window geometry only when whole: %j', (stored, expected) => {
    expect(sanitiseBounds(stored)).toEqual(expected);
  });

  it('rewrites the sanitised record on save, tells subscribers, and survives a failing storage', () => {
    const written: string[] = [];
    const store = createSettingStore(sanitiseLocalDisplaySettings, () => '{not json', (json) => {
      written.push(json);
      throw new Error('QuotaExceededError');
    });
    let told = 0;
    store.subscribe(() => told++);
    expect(store.get()).toEqual(DEFAULT_LOCAL_DISPLAY_SETTINGS);
    store.save({ enabled: true, placement: 'sideways', monitor: screen });
    expect(store.get()).toEqual({ enabled: true, placement: 'fullscreen', monitor: screen, tablets: false });
    expect(JSON.parse(written[0]!)).toEqual(store.get());
    expect(told).toBe(1);
  });
});
