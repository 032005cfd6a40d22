import { platform } from '../platform';
import { readStored, writeStored } from './web-storage.ts';

const ZOOM_KEY = 'caisse.display-zoom';
export const zoomSteps = [0.8, 0.9, 1, 1.1, 1.25, 1.5] as const;
export type ZoomStep = (typeof zoomSteps)[number];

function savedZoom(): ZoomStep {
  const saved = Number(readStored('local', ZOOM_KEY));
  return zoomSteps.find((step) => step === saved) ?? 1;
}

/** The display zoom of the desktop host's web view, one step at a time along `zoomSteps`. */
export function createZoom(host: Pick<typeof platform, 'invoke'> = platform) {
  let zoom: ZoomStep = savedZoom();
  const listeners = new Set<(zoom: ZoomStep) => void>();

  const applyToHost = (value: number) => {
    host.invoke('plugin:webview|set_webview_zoom', { value }).catch(() => console.warn('display zoom refused'));
  };
  const set = (next: ZoomStep) => {
    if (next === zoom) return;
    zoom = next;
    writeStored('local', ZOOM_KEY, String(next));
    applyToHost(next);
    for (const listener of [...listeners]) listener(next);
  };
  const index = () => zoomSteps.indexOf(zoom);

  const service = {
    current: () => zoom,
    canZoomIn: () => index() < zoomSteps.length - 1,
    canZoomOut: () => index() > 0,
    zoomIn: () => set(zoomSteps[Math.min(index() + 1, zoomSteps.length - 1)]!),
    zoomOut: () => set(zoomSteps[Math.max(index() - 1, 0)]!),
    reset: () => set(1),
    subscribe(listener: (zoom: ZoomStep) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    /** Applies a saved zoom other than 1 at boot. */
    applySaved(): void {
      if (zoom !== 1) applyToHost(zoom);
    },
    /** Command or Control with plus, minus or zero, without Alt; answers whether the key was a zoom key. */
    handleKey(event: KeyboardEvent): boolean {
      if (!(event.metaKey || event.ctrlKey) || event.altKey) return false;
      const action =
        event.key === '+' || event.key === '=' || event.code === 'NumpadAdd'
          ? service.zoomIn
          : event.key === '-' || event.code === 'NumpadSubtract'
            ? service.zoomOut
            : event.key === '0' || event.code === 'Numpad0'
              ? service.reset
              : null;
      if (!action) return false;
      event.preventDefault();
      action();
      return true;
    },
  };
  return service;
}

export const zoom = createZoom();

/** Boot, desktop host only: the saved zoom and the zoom keys. */
export function applyZoom(): void {
  if (platform.setting !== 'desktop') return;
  zoom.applySaved();
  window.addEventListener('keydown', (event) => zoom.handleKey(event));
}
