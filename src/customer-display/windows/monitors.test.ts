import { describe, expect, it } from 'vitest';
import { monitor } from './fake-display-host.ts';
import type { Bounds, SavedMonitor } from './local-display-settings.ts';
import { chooseCustomerMonitor, isGenericMonitorName, numberMonitors, placeDisplayWindow } from './monitors.ts';

const till = monitor('eDP-1', 0, 0, 1920, 1080);
const hdmi = monitor('HDMI-1', 1920, 0, 1280, 1024);
const dp = monitor('DP-2', -1280, 0, 1280, 1024);
const saved = (name: string | null, b: Bounds): SavedMonitor => ({ name, ...b });
const at = (m: ReturnType<typeof monitor>): Bounds => ({ ...m.position, ...m.size });

describe('the monitor list', () => {
  it('numbers monitors left to right, then top to bottom', () => {
    const below = monitor('DP-3', 1920, 1024, 800, 600);
    const listed = numberMonitors([below, hdmi, till, dp]);
    expect(listed.map((m) => [m.name, m.number])).toEqual([['DP-2', 1], ['eDP-1', 2], ['HDMI-1', 3], ['DP-3', 4]]);
    expect(listed[2]).toEqual({ name: 'HDMI-1', x: 1920, y: 0, width: 1280, height: 1024, scaleFactor: 1, number: 3 });
  });

  it.each([
    ['\\\\.\\DISPLAY1', true],
    ['\\\\.\\display12', true],
    [null, true],
    ['\\\\.\\DISPLAY', false],
    ['DISPLAY1', false],
    ['HDMI-1', false],
  ])('tells generic monitor names: %s', (name, generic) => {
    expect(isGenericMonitorName(name)).toBe(generic);
  });
});

describe('choosing the customer monitor', () => {
  const generic1 = monitor('\\\\.\\DISPLAY1', 1920, 0, 1280, 1024);
  const generic1b = monitor('\\\\.\\DISPLAY1', 3200, 0, 1280, 1024);
  const hdmiResized = monitor('HDMI-1', 1920, 0, 1600, 900);
  it.each([
    ['only the till monitor, even with one saved', [till], saved('HDMI-1', at(hdmi)), at(till), null],
    ['two monitors, none saved: the other one', [till, hdmi], null, at(till), 'HDMI-1'],
    ['three monitors, none saved: no guess', [dp, till, hdmi], null, at(till), null],
    ['the saved one by name and bounds', [dp, till, hdmi], saved('HDMI-1', at(hdmi)), at(till), 'HDMI-1'],
    ['the saved bounds under another name', [dp, till, hdmi], saved('HDMI-7', at(hdmi)), at(till), 'HDMI-1'],
    ['a unique name whose resolution changed', [dp, till, hdmiResized], saved('HDMI-1', at(hdmi)), at(till), 'HDMI-1'],
    ['generic names never match by name', [till, generic1b, dp], saved('\\\\.\\DISPLAY1', at(generic1)), at(till), null],
    ['a name two candidates share', [till, monitor('HDMI-1', 1920, 0, 800, 600), monitor('HDMI-1', 2720, 0, 800, 600)], saved('HDMI-1', at(hdmi)), at(till), null],
    ['never the till monitor, even when saved', [till, hdmi], saved('eDP-1', at(till)), at(till), null],
    ['an unplugged saved monitor', [dp, till], saved('HDMI-1', at(hdmi)), at(till), null],
    ['till monitor unknown: every monitor is a candidate', [till, hdmi], saved('eDP-1', at(till)), null, 'eDP-1'],
  ])('%s', (_, monitors, savedMonitor, tillBounds, expected) => {
    expect(chooseCustomerMonitor(savedMonitor, numberMonitors(monitors), tillBounds)?.name ?? null).toBe(expected);
  });
});

describe('placing the windowed display', () => {
  const retina = monitor('HDMI-1', 1920, 0, 2560, 1440, 2);
  const small = monitor('VGA-1', 1920, 0, 800, 600);
  it.each([
    ['where it was left, with that monitor scale', [till, retina], { x: 2000, y: 100, width: 900, height: 700 }, till, { bounds: { x: 2000, y: 100, width: 900, height: 700 }, scaleFactor: 2 }],
    ['left off every monitor: centred on the till monitor', [till, hdmi], { x: 5000, y: 100, width: 900, height: 700 }, till, { bounds: { x: 510, y: 190, width: 900, height: 700 }, scaleFactor: 1 }],
    ['left off every monitor and larger: clamped', [small], { x: 5000, y: 0, width: 1900, height: 700 }, null, { bounds: { x: 1920, y: 0, width: 800, height: 600 }, scaleFactor: 1 }],
    ['the title bar just above the monitor counts as off it', [till], { x: 100, y: -20, width: 400, height: 300 }, till, { bounds: { x: 760, y: 390, width: 400, height: 300 }, scaleFactor: 1 }],
    ['first time: 1024 by 768 centred on the other monitor', [till, hdmi], null, till, { bounds: { x: 2048, y: 128, width: 1024, height: 768 }, scaleFactor: 1 }],
    ['first time on a scaled monitor: scaled too', [till, retina], null, till, { bounds: { x: 2176, y: -48, width: 2048, height: 1536 }, scaleFactor: 2 }],
    ['first time with the till monitor alone', [till], null, till, { bounds: { x: 448, y: 156, width: 1024, height: 768 }, scaleFactor: 1 }],
  ])('%s', (_, monitors, geometry, tillMonitor, expected) => {
    const listed = numberMonitors(monitors);
    const tillListed = tillMonitor ? (listed.find((m) => m.name === tillMonitor.name) ?? null) : null;
    expect(placeDisplayWindow(geometry, listed, tillListed)).toEqual(expected);
  });

  it('refuses when there is no monitor at all', () => {
    expect(() => placeDisplayWindow(null, [], null)).toThrow('no monitor to open the display window on');
  });
});
