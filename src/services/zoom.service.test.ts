import { beforeEach, expect, test, vi } from 'vitest';
import { createZoom } from './zoom.service.ts';

beforeEach(() => localStorage.clear());

const host = () => ({ invoke: vi.fn(() => Promise.resolve()) as unknown as <T>(command: string, args?: Record<string, unknown>) => Promise<T> });

test.for([
  ['1.3', 1],
  ['abc', 1],
  ['1.25', 1.25],
  ['0.8', 0.8],
] as const)('a saved zoom of %s starts at %s', ([saved, expected]) => {
  localStorage.setItem('caisse.display-zoom', saved);
  expect(createZoom(host()).current()).toBe(expected);
});

test('steps stop at the ends; each change is saved and sent to the host', () => {
  const bridge = host();
  const zoom = createZoom(bridge);
  zoom.zoomOut();
  zoom.zoomOut();
  expect(zoom.current()).toBe(0.8);
  expect(zoom.canZoomOut()).toBe(false);
  zoom.zoomOut();
  expect(bridge.invoke).toHaveBeenCalledTimes(2);
  for (let step = 0; step < 8; step += 1) zoom.zoomIn();
  expect(zoom.current()).toBe(1.5);
  expect(localStorage.getItem('caisse.display-zoom')).toBe('1.5');
  expect(bridge.invoke).toHaveBeenLastCalledWith('plugin:webview|set_webview_zoom', { value: 1.5 });
});

test.for([
  [{ key: '+', ctrlKey: true }, 1.1],
  [{ key: '=', metaKey: true }, 1.1],
  [{ key: 'x', code: 'NumpadAdd', ctrlKey: true }, 1.1],
  [{ key: '-', ctrlKey: true }, 0.9],
  [{ key: 'x', code: 'NumpadSubtract', metaKey: true }, 0.9],
  [{ key: '+', ctrlKey: true, altKey: true }, 1],
  [{ key: '+' }, 1],
] as const)('key %j gives %s', ([init, expected]) => {
  const zoom = createZoom(host());
  const event = new KeyboardEvent('keydown', { ...init, cancelable: true });
  zoom.handleKey(event);
  expect(zoom.current()).toBe(expected);
  expect(event.defaultPrevented).toBe(expected !== 1);
});

test('Ctrl+0 resets; a host refusal is logged, not thrown', async () => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  const zoom = createZoom({ invoke: () => Promise.reject(new Error('no host')) });
  zoom.zoomIn();
  zoom.handleKey(new KeyboardEvent('keydown', { key: '0', ctrlKey: true }));
  expect(zoom.current()).toBe(1);
  await Promise.resolve();
  await Promise.resolve();
  expect(warn).toHaveBeenCalledWith('display zoom refused');
  warn.mockRestore();
});
