export const ZOOM_STORAGE = 'tarvo.display.zoom';
export const ZOOM_MIN = 50;
export const ZOOM_MAX = 150;
export const ZOOM_DEFAULT = 100;
const ZOOM_STEP = 10;

const clampZoom = (percent: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, percent));

/** A stored percentage: 1 to 3 digits, to the nearest 10 within 50..150; anything else is 100. */
export function readZoom(stored: string | null): number {
  if (stored === null || !/^\d{1,3}$/.test(stored)) return ZOOM_DEFAULT;
  return clampZoom(Math.round(Number(stored) / ZOOM_STEP) * ZOOM_STEP);
}

export const stepZoom = (percent: number, direction: 1 | -1): number => clampZoom(percent + direction * ZOOM_STEP);
